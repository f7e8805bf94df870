// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Browsing the file system the way the program's own dialogs do: a drive
// list feeds a directory list that feeds a file list.
//
// The drives are the places a user of the games browses from: the root of
// the file system, the home folder, and each drive letter of the Wine
// prefix ("c: (/home/me/.wine/drive_c)").
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

// One place to browse from.
struct SMcDrive {
    QString caption;
    QString path;
};
// The root, the home folder and the Wine prefix's drives, in that order.
std::vector<SMcDrive> ListDrives();

// Whether a file name matches a mask: wildcard patterns ('*', '?')
// separated by ';' (or ','), compared ignoring case. An empty mask matches
// every name.
bool MatchesMask(const QString& name, const QString& mask);

class TMcDriveComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TMcDriveComboBox(const QString& objectName, QWidget* parent = nullptr);
    // Chooses the drive that holds path (the longest matching drive path).
    void ShowDriveOf(const QString& path);
    QString DrivePath() const;

signals:
    void driveChosen(const QString& path);
};

// The current directory's ancestors (from the root down, indented) and its
// subdirectories. A click chooses a row; a double click (or Return) opens it.
class TMcDirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TMcDirectoryListBox(const QString& objectName, QWidget* parent = nullptr);
    QString Directory() const { return directory_; }
    // Opens a directory (made absolute and clean); emits directoryChanged.
    void SetDirectory(const QString& path);
    // The path of the chosen row, else the current directory.
    QString ChosenPath() const;

signals:
    void directoryChanged(const QString& path);
    // A row was clicked (its path).
    void directoryChosen(const QString& path);

private:
    void Fill();
    QString directory_;
};

// The regular files of a directory that match a mask, sorted by name.
class TMcFileListBox : public QListWidget {
    Q_OBJECT
public:
    TMcFileListBox(const QString& objectName, bool multiSelect, QWidget* parent = nullptr);
    QString Directory() const { return directory_; }
    void SetDirectory(const QString& path);
    QString Mask() const { return mask_; }
    void SetMask(const QString& mask);
    // Lists the files again.
    void Update();
    // The chosen file names in list order.
    QStringList ChosenNames() const;
    // directory + "/" + name.
    QString PathOf(const QString& name) const;

signals:
    // The list was filled again (after a directory or mask change).
    void listChanged();

private:
    QString directory_;
    QString mask_;
};

// Wires a drive list, a directory list and (optionally) a file list
// together and starts them at a directory.
void ConnectBrowser(TMcDriveComboBox* drives, TMcDirectoryListBox* directories, TMcFileListBox* files,
                    const QString& start);
