// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The controls that the window and its dialogs are built from, and the
// helpers that every refresh uses to enable, empty and fill them.
//
// A refresh fills controls while the window's refresh guard is raised; the
// helpers below additionally block the control's own signals while they
// change it, so that no change handler writes a value back into the
// document while the window shows it.
#pragma once

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "project/McList.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QHBoxLayout;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;
class QWidget;

// Texts of the project, readmes and messages (UTF-8) shown in a control and
// back.
QString ToQ(std::string_view text);
std::string FromQ(const QString& text);
// Texts read from packages (Windows-1252) shown in a control and back.
QString PackageToQ(std::string_view text);
std::string PackageFromQ(const QString& text);
// Paths are file-system names: UTF-8 on Linux.
QString PathToQ(std::string_view path);
std::string PathFromQ(const QString& path);

// The system's fixed-pitch font.
QFont FixedFont();

// A panel: a sunken one-line caption.
class TMcPanel : public QLabel {
    Q_OBJECT
public:
    explicit TMcPanel(const QString& objectName, QWidget* parent = nullptr,
                      Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
};

// A group of radio buttons with an item index, -1 when none is chosen.
class TMcRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TMcRadioGroup(const QString& objectName, const QString& caption, const QStringList& items,
                  QWidget* parent = nullptr, int columns = 1);
    int ItemIndex() const;
    // Chooses item index (-1 chooses none) without emitting itemChanged.
    void SetItemIndex(int index);
    int Count() const;
    QRadioButton* Item(int index) const;

signals:
    // The user chose another item.
    void itemChanged(int index);

private:
    QButtonGroup* group_;
};

// A check list: rows of text with a tick each.
class TMcCheckList : public QListWidget {
    Q_OBJECT
public:
    explicit TMcCheckList(const QString& objectName, QWidget* parent = nullptr);
    // The chosen row, -1 when none.
    int ChosenRow() const { return currentRow(); }
    QString ChosenText() const;

signals:
    // The user changed the tick of a row (the row is chosen first).
    void ticked(int row);
};

// A button of a tool bar or page: a glyph-less button with a caption or a
// hint (tool tip), found by its object name.
QToolButton* MakeToolButton(const QString& objectName, const QString& caption, const QString& hint,
                            QWidget* parent = nullptr);

// A row of a query's buttons, centred, in the order given.
QHBoxLayout* CentredButtonRow(std::initializer_list<QWidget*> buttons);
// The Delete key on the list presses the button (when it is enabled).
void DeleteKeyPresses(QWidget* list, QAbstractButton* button);

// ---- Control helpers ----

// Enables the edit; disabling empties its text.
void EnableEdit(QLineEdit* edit, bool enable);
// Enables the edit and keeps its text.
void EnableMaskedEdit(QLineEdit* edit, bool enable);
// Enables the combo box; when no item is chosen, chooses the first.
void EnableComboBox(QComboBox* box, bool enable);
// Enables the memo; disabling empties it.
void EnableMemo(QPlainTextEdit* memo, bool enable);
// Enables the check box; disabling unticks it.
void EnableCheckBox(QCheckBox* box, bool enable);
// Enables the list box; disabling removes its items.
void EnableListBox(QListWidget* box, bool enable);
// Enables the panel; disabling empties its caption.
void EnablePanel(QLabel* panel, bool enable);
// Enables the group; when no item is chosen, chooses the first.
void EnableRadioGroup(TMcRadioGroup* group, bool enable);

// Fill a control without raising its change signal.
void SetEditText(QLineEdit* edit, const QString& text);
void SetMemoText(QPlainTextEdit* memo, const QString& text);
void SetChecked(QAbstractButton* box, bool checked);

// Captions of panels: "true"/"false", "%d", an unsigned 16-bit decimal,
// "%08X", a text, and the C library's local-time text of a time value.
void ShowBool(QLabel* panel, bool value);
void ShowNumber(QLabel* panel, std::int32_t value);
void ShowWord(QLabel* panel, std::uint16_t value);
void ShowHex(QLabel* panel, std::uint32_t value);
void ShowText(QLabel* panel, const QString& text);
void ShowTime(QLabel* panel, std::time_t value);

// Makes the check list show a document list: row texts and ticks follow
// the elements, rows are appended or removed; the chosen row stays.
template <class List>
void SyncCheckList(QListWidget* list, const List& elements);
// The chosen row's tick applied to the first element whose name equals the
// row text; returns the element's name when its select must change (the
// caller sets it through the document, which marks it modified).
bool ChosenTickDiffers(const QListWidget* list, const std::vector<const IMcList*>& elements,
                       std::string& name, bool& tick);

// ---- Implementation of the template ----
void SyncCheckRows(QListWidget* list, const std::vector<const IMcList*>& elements);

template <class List>
void SyncCheckList(QListWidget* list, const List& elements) {
    std::vector<const IMcList*> rows;
    rows.reserve(elements.size());
    for (const auto& element : elements) rows.push_back(&element);
    SyncCheckRows(list, rows);
}

template <class List>
std::vector<const IMcList*> ListElements(const List& elements) {
    std::vector<const IMcList*> rows;
    rows.reserve(elements.size());
    for (const auto& element : elements) rows.push_back(&element);
    return rows;
}
