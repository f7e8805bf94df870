// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/UiControls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>

#include "foundation/CodePage.h"
#include "foundation/Text.h"

// Turns text between byte strings and Qt strings, builds the small widgets and pushes document
// state into controls. Setters for controls that raise change signals hold a QSignalBlocker while
// they work, so a refresh does not look like user input; the panel setters need none. For check
// lists the two directions are paired: SyncCheckRows writes names and ticks into the rows, and
// ChosenTickDiffers finds the one tick to carry back. That second step looks only at the current
// row, so TMcCheckList chooses a row before it reports its tick.
QString ToQ(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQ(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // The size is passed explicitly, so a zero byte inside the text does not cut it short.
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString PackageToQ(std::string_view text) {
    // Most names are ASCII, which needs no conversion (tables hold many).
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Below 0x80 Latin-1 and Windows-1252 agree. Above it they part: byte 0x80 is the euro sign in
    // Windows-1252 but a control character in Latin-1, so such names take the slower way through
    // UTF-8.
    if (ascii) return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    return ToQ(Cp1252ToUtf8(text));
}

std::string PackageFromQ(const QString& text) {
    // When the conversion gives no value the result is an empty string, which a caller cannot tell
    // from empty input.
    return Utf8ToCp1252(FromQ(text)).value_or(std::string());
}

QString PathToQ(std::string_view path) {
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

std::string PathFromQ(const QString& path) {
    const QByteArray bytes = path.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QFont FixedFont() {
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

TMcPanel::TMcPanel(const QString& objectName, QWidget* parent, Qt::Alignment alignment) : QLabel(parent) {
    setObjectName(objectName);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAlignment(alignment);
    // Captions can hold arbitrary text; without this a caption that looks like HTML would be
    // rendered as rich text.
    setTextFormat(Qt::PlainText);
    setMinimumHeight(fontMetrics().height() + 6);
    // The width hint is ignored, so a long caption is clipped instead of widening the window's
    // layout.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

// Each button's id in the group is its position in items, which is what lets ItemIndex,
// SetItemIndex and Item work on plain indices. The grid fills row by row: with 2 columns, item 3
// lands in row 1, column 1. The column count must be at least 1, as it is a divisor.
TMcRadioGroup::TMcRadioGroup(const QString& objectName, const QString& caption, const QStringList& items,
                             QWidget* parent, int columns)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
    setObjectName(objectName);
    auto* layout = new QGridLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        button->setObjectName(objectName + QString::number(i));
        group_->addButton(button, i);
        layout->addWidget(button, i / columns, i % columns);
    }
    group_->setExclusive(true);
    // idClicked comes from clicks and not from setChecked, so choosing an item in code does not
    // emit itemChanged.
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) { emit itemChanged(id); });
}

int TMcRadioGroup::ItemIndex() const {
    return group_->checkedId();
}

void TMcRadioGroup::SetItemIndex(int index) {
    const QSignalBlocker block(group_);
    if (index < 0 || index >= Count()) {
        // An exclusive group cannot untick its last button directly.
        group_->setExclusive(false);
        for (QAbstractButton* button : group_->buttons()) button->setChecked(false);
        group_->setExclusive(true);
        return;
    }
    // The range check above guarantees a button here, because ids run from 0 to Count() - 1.
    group_->button(index)->setChecked(true);
}

int TMcRadioGroup::Count() const {
    return static_cast<int>(group_->buttons().size());
}

QRadioButton* TMcRadioGroup::Item(int index) const {
    return qobject_cast<QRadioButton*>(group_->button(index));
}

TMcCheckList::TMcCheckList(const QString& objectName, QWidget* parent) : QListWidget(parent) {
    setObjectName(objectName);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A long path keeps its last folders and its file name in sight.
    setTextElideMode(Qt::ElideMiddle);
    // Qt raises itemChanged for a changed text as well as a changed tick, so code that rewrites
    // rows must block the list's signals, as SyncCheckRows does.
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (signalsBlocked()) return;
        const int r = row(item);
        {
            // Choosing the row must not raise the list's own row-change signals. The inner scope
            // ends the block before ticked is emitted; inside it, ticked would be suppressed too.
            const QSignalBlocker block(this);
            setCurrentRow(r);
        }
        emit ticked(r);
    });
}

QString TMcCheckList::ChosenText() const {
    const QListWidgetItem* item = currentItem();
    return item ? item->text() : QString();
}

QToolButton* MakeToolButton(const QString& objectName, const QString& caption, const QString& hint,
                            QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(false);
    return button;
}

QHBoxLayout* CentredButtonRow(std::initializer_list<QWidget*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QWidget* button : buttons) row->addWidget(button);
    row->addStretch();
    return row;
}

void EnableEdit(QLineEdit* edit, bool enable) {
    const QSignalBlocker block(edit);
    edit->setEnabled(enable);
    if (!enable) edit->clear();
}

void EnableMaskedEdit(QLineEdit* edit, bool enable) {
    const QSignalBlocker block(edit);
    edit->setEnabled(enable);
}

void EnableComboBox(QComboBox* box, bool enable) {
    const QSignalBlocker block(box);
    box->setEnabled(enable);
    // This also runs when the box is being disabled, so a box with items always leaves here with
    // one chosen.
    if (box->currentIndex() < 0 && box->count() > 0) box->setCurrentIndex(0);
}

void EnableMemo(QPlainTextEdit* memo, bool enable) {
    const QSignalBlocker block(memo);
    memo->setEnabled(enable);
    if (!enable) memo->clear();
}

void EnableCheckBox(QCheckBox* box, bool enable) {
    const QSignalBlocker block(box);
    box->setEnabled(enable);
    if (!enable) box->setChecked(false);
}

void EnableListBox(QListWidget* box, bool enable) {
    const QSignalBlocker block(box);
    box->setEnabled(enable);
    // Clearing deletes the items, so pointers to them must not be kept across this call.
    if (!enable) box->clear();
}

void EnablePanel(QLabel* panel, bool enable) {
    panel->setEnabled(enable);
    if (!enable) panel->clear();
}

void EnableRadioGroup(TMcRadioGroup* group, bool enable) {
    group->setEnabled(enable);
    // As with the combo box, the first item is chosen even when the group is being disabled.
    if (group->ItemIndex() < 0 && group->Count() > 0) group->SetItemIndex(0);
}

void SetEditText(QLineEdit* edit, const QString& text) {
    // setText moves the cursor to the end and drops the undo history, so an unchanged text is left
    // alone while the user is typing.
    if (edit->text() == text) return;
    const QSignalBlocker block(edit);
    edit->setText(text);
}

void SetMemoText(QPlainTextEdit* memo, const QString& text) {
    // Replacing the text would reset the cursor and the undo history, so equal text returns early.
    if (memo->toPlainText() == text) return;
    const QSignalBlocker block(memo);
    memo->setPlainText(text);
}

void SetChecked(QAbstractButton* box, bool checked) {
    const QSignalBlocker block(box);
    box->setChecked(checked);
}

void ShowBool(QLabel* panel, bool value) {
    panel->setText(value ? "true" : "false");
}
void ShowNumber(QLabel* panel, std::int32_t value) {
    panel->setText(QString::number(value));
}
void ShowWord(QLabel* panel, std::uint16_t value) {
    panel->setText(QString::number(value));
}

void ShowHex(QLabel* panel, std::uint32_t value) {
    // Padded with zeros to eight upper-case digits: 255 shows as 000000FF.
    panel->setText(QString::asprintf("%08X", static_cast<unsigned>(value)));
}

void ShowText(QLabel* panel, const QString& text) {
    panel->setText(text);
}

void ShowTime(QLabel* panel, std::time_t value) {
    const char* text = std::ctime(&value);
    // ctime ends its text with a newline, which the trim removes, and returns null for a time it
    // cannot express, which gives an empty caption. Its buffer is shared, so the text is copied at
    // once.
    panel->setText(text ? ToQ(TrimCopy(text)) : QString());
}

// Row i always shows element i: a reordered document list rewrites texts and ticks in place
// instead of moving items. The choice therefore stays with the row number, not with the element
// that was shown there.
void SyncCheckRows(QListWidget* list, const std::vector<const IMcList*>& elements) {
    const QSignalBlocker block(list);
    // Read before any row goes, because removing the current row makes Qt choose another.
    const int chosen = list->currentRow();
    const int n = static_cast<int>(elements.size());
    for (int i = 0; i < n; ++i) {
        const QString text = ToQ(elements[static_cast<std::size_t>(i)]->GetName());
        const Qt::CheckState tick =
            elements[static_cast<std::size_t>(i)]->GetSelect() ? Qt::Checked : Qt::Unchecked;
        QListWidgetItem* item = list->item(i);
        if (!item) {
            item = new QListWidgetItem(text);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(tick);
            list->addItem(item);
            continue;
        }
        // Only differences are written, so a refresh with nothing new leaves the rows untouched.
        if (item->text() != text) item->setText(text);
        if (item->checkState() != tick) item->setCheckState(tick);
    }
    while (list->count() > n) delete list->takeItem(list->count() - 1);
    if (chosen >= 0 && chosen < list->count()) {
        if (list->currentRow() != chosen) list->setCurrentRow(chosen);
    } else if (chosen >= list->count()) {
        // The chosen row was removed. With row 2 chosen and two rows left, nothing is chosen,
        // rather than the neighbour Qt picked.
        list->setCurrentRow(-1);
    }
}

// The first element with the row's name decides; later ones of the same name are not looked at.
// tick is set as soon as a name matches, even when the result is false, while name is set only on
// true. A ticked row over an unselected element gives true with tick true.
bool ChosenTickDiffers(const QListWidget* list, const std::vector<const IMcList*>& elements,
                       std::string& name, bool& tick) {
    const QListWidgetItem* item = list->currentItem();
    if (!item) return false;
    const std::string text = FromQ(item->text());
    for (const IMcList* element : elements) {
        if (element->GetName() != text) continue;
        tick = item->checkState() == Qt::Checked;
        if (element->GetSelect() == tick) return false;
        name = text;
        return true;
    }
    return false;
}

void DeleteKeyPresses(QWidget* list, QAbstractButton* button) {
    auto* shortcut = new QShortcut(QKeySequence::Delete, list);
    // The key works only while the list itself has the focus, so Delete in an edit field of the
    // same window still deletes text.
    shortcut->setContext(Qt::WidgetShortcut);
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
        if (button->isEnabled()) button->click();
    });
}
