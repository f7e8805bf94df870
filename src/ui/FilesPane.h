// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// What the preview panes of the Files page share: the pane base, the grid
// of value panels, the two flag lines under their legends, the in-place
// update of lists, and the scroll box that shows an image centred.
//
// A pane keeps no file open. What is slow to read from a large file (the
// checksums, the text, the tables of a package) is kept for the file last
// shown and read again only when the file's size or modification time
// changes; the rest is read afresh at every Refresh. Any failure while
// reading puts the pane into its empty state; no message is shown.
#pragma once

#include <QImage>
#include <QListView>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QStringListModel>
#include <QWidget>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

class CMcInput;
class CUnObjectFlags;
class QComboBox;
class QLabel;
class QListWidget;
class TMcDialog;
class TMcPanel;

class TMcFilesPane : public QWidget {
    Q_OBJECT
public:
    TMcFilesPane(TMcDialog& window, const QString& objectName);
    // Shows the input (the pane's flag is looked up in its file type).
    virtual void Refresh(const CMcInput& input) = 0;

protected:
    TMcDialog& window_;
};

// A file as the caches know it: a file whose size or modification time
// differs is another file.
struct SMcFileKey {
    std::string path;
    std::uint64_t size = 0;
    std::time_t modified = 0;
    bool operator==(const SMcFileKey&) const = default;
};
// The key of the file at path now; nothing when its status cannot be read.
std::optional<SMcFileKey> FileKeyOf(const std::string& path);

class QVBoxLayout;
// The layout of a pane: a column with a small margin.
QVBoxLayout* PaneLayout(QWidget* pane);

// Value panels with their captions, in a grid filled column by column.
// Panel i is named prefix + caption i without blanks and signs + "Panel".
std::vector<TMcPanel*> AddValuePanels(QWidget* parent, const QString& prefix, const QStringList& captions,
                                      int columns);
QString ValuePanelName(const QString& prefix, const QString& caption);
void EnablePanels(const std::vector<TMcPanel*>& panels, bool enable);

// The object flags of a name or export on two lines, each under its fixed
// legend, in the fixed-pitch font (panels prefix + "Flags1Panel"/"Flags2Panel").
class TMcFlagPanels : public QWidget {
    Q_OBJECT
public:
    TMcFlagPanels(const QString& prefix, QWidget* parent);
    void Enable(bool enable);
    void Show(const CUnObjectFlags& flags);

private:
    TMcPanel* marks_[2];
};

// Updates the lines in place: lines whose text differs are replaced,
// missing lines appended, surplus lines at the end deleted; then a choice
// beyond the last line moves to the last line and no choice becomes the
// first line. No change signal is raised.
void UpdateLines(QListWidget* list, const QStringList& lines);
void UpdateLines(QComboBox* box, const QStringList& lines);

// The list of a package table: a view of its lines, which takes hundreds of
// thousands of them at once (a list of items would hold the window for
// each one).
class TMcTableList : public QListView {
    Q_OBJECT
public:
    TMcTableList(const QString& objectName, QWidget* parent);
    int count() const;
    int currentRow() const;
    // Chooses the line (-1: none), as a click does.
    void setCurrentRow(int row);
    const QStringList& Lines() const { return lines_; }
    QString Line(int row) const { return lines_.value(row); }
    // Shows the lines: a choice beyond the last line moves to the last line,
    // no choice becomes the first line. No change signal is raised.
    void SetLines(const QStringList& lines);
    void clear() { SetLines({}); }

signals:
    // The user chose another line.
    void currentRowChanged(int row);

private:
    QStringListModel* model_;
    QStringList lines_;
};

// A scroll area showing an image at 1:1, centred: the image's top-left in
// the area is (area width div 2 - image width div 2, area height div 2 -
// image height div 2). An image larger than the area is scrolled so that
// the same rule holds (negative coordinates), and can be scrolled further.
class TMcImageBox : public QScrollArea {
    Q_OBJECT
public:
    TMcImageBox(const QString& objectName, QWidget* parent);
    // A null image sets the image to 0 by 0.
    void SetImage(const QImage& image);
    const QImage& GetImage() const { return image_; }
    // The image's top-left in the area's visible part.
    QPoint ImagePosition() const;
    void Centre();

protected:
    bool viewportEvent(QEvent* event) override;

private:
    QWidget* canvas_;
    QLabel* label_;
    QImage image_;
    bool centring_ = false;
};

// The shown picture of a decoded texture: its pixels through the picture
// model, alpha ignored (a transparent pixel shows its colour). Null when the
// texture has no pixels or the bitmap cannot be made.
class CUnTexture;
QImage TextureImage(const CUnTexture& texture);

// Writes the shown image under a name chosen by the user ("*.jpg;*.bmp;*.ico",
// "Untitled"): BMP data for .bmp and .ico, JPEG at the encoder's default
// quality for .jpg, nothing for any other extension. Failures are ignored.
void SaveShownPicture(const QImage& image);
// The same without the question; returns whether a file was written.
bool WriteShownPicture(const QImage& image, const std::string& path);
