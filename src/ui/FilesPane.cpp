// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/FilesPane.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/Error.h"
#include "foundation/Text.h"
#include "picture/Picture.h"
#include "picture/qt/PictureImage.h"
#include "platform/FileStatus.h"
#include "project/McFile.h"
#include "ui/McDialog.h"
#include "ui/DialogWrappers.h"
#include "ui/UiControls.h"
#include "unreal/PictureSourceUTX.h"
#include "unreal/UnObjectFlags.h"

// The pane starts without a parent and belongs to whoever adds it to a tab widget. The window is
// held by reference, so it must outlive the pane.
TMcFilesPane::TMcFilesPane(TMcDialog& window, const QString& objectName) : QWidget(nullptr), window_(window) {
    setObjectName(objectName);
}

QVBoxLayout* PaneLayout(QWidget* pane) {
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(4, 4, 4, 4);
    return layout;
}

// ---- Value panels ----

QString ValuePanelName(const QString& prefix, const QString& caption) {
    // Prefix "Package" with caption "Client Optional" gives "PackageClientOptionalPanel". Captions
    // that differ only in blanks or signs would get the same name.
    QString name = prefix;
    for (const QChar c : caption)
        if (c.isLetterOrNumber()) name += c;
    return name + "Panel";
}

std::vector<TMcPanel*> AddValuePanels(QWidget* parent, const QString& prefix, const QStringList& captions,
                                      int columns) {
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    grid->setHorizontalSpacing(4);
    std::vector<TMcPanel*> panels;
    // Rounds up, so the last column may be shorter: 17 captions in 2 columns need (17 + 1) / 2 = 9
    // rows. The column count must be at least 1.
    const int rows = (static_cast<int>(captions.size()) + columns - 1) / columns;
    for (int i = 0; i < captions.size(); ++i) {
        // With 9 rows, caption 9 lands in row 0 of column 1, its label in grid column 2 and its
        // panel in grid column 3.
        const int row = i % rows;
        const int column = i / rows;
        auto* label = new QLabel(captions[i], parent);
        auto* panel = new TMcPanel(ValuePanelName(prefix, captions[i]), parent);
        label->setBuddy(panel);
        grid->addWidget(label, row, column * 2);
        grid->addWidget(panel, row, column * 2 + 1);
        grid->setColumnStretch(column * 2 + 1, 1);
        panels.push_back(panel);
    }
    // The parent needs its box layout before the call. Otherwise only the grid is deleted; the
    // labels and panels stay, being children of the parent.
    if (auto* box = qobject_cast<QBoxLayout*>(parent->layout()))
        box->addLayout(grid);
    else
        delete grid;
    return panels;
}

void EnablePanels(const std::vector<TMcPanel*>& panels, bool enable) {
    for (TMcPanel* panel : panels) EnablePanel(panel, enable);
}

// ---- Flag lines ----

TMcFlagPanels::TMcFlagPanels(const QString& prefix, QWidget* parent) : QWidget(parent) {
    setObjectName(prefix + "Flags");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Rows count from 1 and marks_ from 0. The array has two places, so kRows must not grow
    // without it.
    for (int row = 1; row <= CUnObjectFlags::kRows; ++row) {
        auto* marks = new TMcPanel(prefix + "Flags" + QString::number(row) + "Panel", this);
        marks->setFont(FixedFont());
        // The legend is drawn with the panel's frame width as its margin, so
        // that each mark stands under its code.
        auto* legend = new TMcPanel(prefix + "Legend" + QString::number(row) + "Label", this);
        legend->setFont(FixedFont());
        legend->setFrameShape(QFrame::NoFrame);
        const int frame = marks->frameWidth();
        legend->setContentsMargins(frame, 0, frame, 0);
        legend->setText(CUnObjectFlags::GetLegend(row));
        // Measured after the font is set, for 52 characters of the fixed font plus both frame
        // edges and 4 spare pixels. Legend and marks get the same minimum so that their columns
        // stay aligned.
        const int width =
            QFontMetrics(marks->font()).horizontalAdvance(QString(52, QChar('W'))) + 2 * frame + 4;
        marks->setMinimumWidth(width);
        legend->setMinimumWidth(width);
        layout->addWidget(legend);
        layout->addWidget(marks);
        marks_[row - 1] = marks;
    }
}

void TMcFlagPanels::Enable(bool enable) {
    for (TMcPanel* marks : marks_) EnablePanel(marks, enable);
}

void TMcFlagPanels::Show(const CUnObjectFlags& flags) {
    for (int row = 1; row <= CUnObjectFlags::kRows; ++row)
        ShowText(marks_[row - 1], QString::fromLatin1(flags.GetMarks(row)));
}

// ---- In-place update of lines ----

namespace {

// The choice after an update: kept when it is a line, moved to the last line
// when it lies beyond, the first line when there was none.
int ChoiceAfterUpdate(int chosen, int count) {
    if (count == 0) return -1;
    if (chosen >= count) return count - 1;
    if (chosen < 0) return 0;
    return chosen;
}

}  // namespace

void UpdateLines(QListWidget* list, const QStringList& lines) {
    // Mutes only the list's own signals; its model and view still keep each other up to date.
    const QSignalBlocker block(list);
    // Read before the lines change, because clearing or deleting items moves the current row.
    const int chosen = list->currentRow();
    const int n = static_cast<int>(lines.size());
    // Refills when more lines would go than stay: 100 lines down to 40 are filled anew, 100 down
    // to 60 are trimmed from the end.
    if (list->count() - n > n) {
        // Shrinking a long list line by line costs more than filling it anew.
        list->clear();
        list->addItems(lines);
    } else {
        const int kept = std::min(n, list->count());
        // Unchanged items are not touched, and a kept item keeps its other data, such as a check
        // mark. The refill above makes new items instead.
        for (int i = 0; i < kept; ++i) {
            QListWidgetItem* item = list->item(i);
            if (item->text() != lines[i]) item->setText(lines[i]);
        }
        while (list->count() > n) delete list->takeItem(list->count() - 1);
        if (kept < n) list->addItems(lines.mid(kept));
    }
    const int row = ChoiceAfterUpdate(chosen, n);
    if (list->currentRow() != row) list->setCurrentRow(row);
}

TMcTableList::TMcTableList(const QString& objectName, QWidget* parent)
    : QListView(parent), model_(new QStringListModel(this)) {
    setObjectName(objectName);
    // Lets the view measure one line for all of them, which matters for very long tables.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setModel(model_);
    // Must follow setModel, which gives the view a new selection model; a connection made earlier
    // would listen to the old one.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                emit currentRowChanged(current.isValid() ? current.row() : -1);
            });
}

int TMcTableList::count() const {
    return static_cast<int>(lines_.size());
}

int TMcTableList::currentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TMcTableList::setCurrentRow(int row) {
    // The current index and the selection are separate states in Qt, so both are cleared.
    if (row < 0 || row >= count()) {
        selectionModel()->clearCurrentIndex();
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = model_->index(row);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void TMcTableList::SetLines(const QStringList& lines) {
    // Taken first, because setStringList resets the model and the current index is lost with it.
    const int chosen = currentRow();
    // Equal lines skip the model reset, so the choice and the scroll position stay.
    if (lines_ != lines) {
        const QSignalBlocker block(this);
        lines_ = lines;
        model_->setStringList(lines_);
    }
    const int row = ChoiceAfterUpdate(chosen, count());
    // The selection model still reports the move, but the signal this list would emit from it is
    // held back.
    const QSignalBlocker block(this);
    if (currentRow() != row) setCurrentRow(row);
}

void UpdateLines(QComboBox* box, const QStringList& lines) {
    const QSignalBlocker block(box);
    // Removing the current entry makes the box pick another one, so the old index is remembered
    // here. Choice 4 of 5 entries becomes 2 when 3 remain.
    const int chosen = box->currentIndex();
    const int n = static_cast<int>(lines.size());
    const int kept = std::min(n, box->count());
    for (int i = 0; i < kept; ++i)
        if (box->itemText(i) != lines[i]) box->setItemText(i, lines[i]);
    while (box->count() > n) box->removeItem(box->count() - 1);
    if (kept < n) box->addItems(lines.mid(kept));
    const int index = ChoiceAfterUpdate(chosen, n);
    if (box->currentIndex() != index) box->setCurrentIndex(index);
}

// ---- Image box ----

TMcImageBox::TMcImageBox(const QString& objectName, QWidget* parent)
    : QScrollArea(parent), canvas_(new QWidget), label_(new QLabel(canvas_)) {
    setObjectName(objectName);
    label_->setObjectName(objectName + "Image");
    label_->resize(0, 0);
    // Centre sizes the canvas itself, and the top-left alignment leaves the label's place on the
    // canvas as the only offset.
    setWidgetResizable(false);
    setWidget(canvas_);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TMcImageBox::SetImage(const QImage& image) {
    image_ = image;
    if (image.isNull()) {
        label_->clear();
        label_->resize(0, 0);
    } else {
        label_->setPixmap(QPixmap::fromImage(image));
        label_->resize(image.size());
    }
    Centre();
}

void TMcImageBox::Centre() {
    // Resizing the canvas can show or hide a scroll bar, which resizes the viewport and leads back
    // here through viewportEvent.
    if (centring_) return;
    centring_ = true;
    const QSize area = viewport()->size();
    const QSize size = label_->size();
    // Done before the scroll bars are set, since they limit a value to a range that follows the
    // canvas size.
    canvas_->resize(std::max(area.width(), size.width()), std::max(area.height(), size.height()));
    // Where the rule puts the image; an image larger than the area starts at
    // the canvas's edge and the area is scrolled by the overhang instead.
    const int left = area.width() / 2 - size.width() / 2;
    // Each extent is halved on its own: an area 100 high and an image 51 high give 50 - 25 = 25,
    // where halving the difference would give 24.
    const int top = area.height() / 2 - size.height() / 2;
    label_->move(std::max(left, 0), std::max(top, 0));
    // An image 300 wide in an area 100 wide has left = 50 - 150 = -100, so the label sits at 0 and
    // the bar at 100.
    horizontalScrollBar()->setValue(std::max(-left, 0));
    verticalScrollBar()->setValue(std::max(-top, 0));
    centring_ = false;
}

QPoint TMcImageBox::ImagePosition() const {
    return label_->mapTo(viewport(), QPoint(0, 0));
}

bool TMcImageBox::viewportEvent(QEvent* event) {
    // The base class adapts its scroll bars to the new size first; Centre then works with them.
    const bool handled = QScrollArea::viewportEvent(event);
    if (event->type() == QEvent::Resize) Centre();
    return handled;
}

// ---- Pictures ----

QImage TextureImage(const CUnTexture& texture) {
    try {
        CPictureSourceUTX source(texture);
        CPicture picture;
        picture = source.ReadPixmap();
        QImage image = PixmapToImage(picture.GetPixmap());
        if (image.isNull()) return QImage();
        // The display ignores alpha: every pixel shows its colour opaque.
        for (int y = 0; y < image.height(); ++y) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x) line[x * 4 + 3] = 0xFF;
        }
        // Changes only the format label, not the bytes. RGBX8888 expects 255 in the fourth byte,
        // so the loop has to come first.
        image.reinterpretAsFormat(QImage::Format_RGBX8888);
        return image;
    } catch (...) {
        return QImage();
    }
}

bool WriteShownPicture(const QImage& image, const std::string& path) {
    const std::string ext = StrLowerCopy(CMcFile(path).GetExt());
    // The extension is compared in lower case with its dot, so ".JPG" matches but ".jpeg" does not
    // and returns false before anything is written.
    const char* format = ext == ".bmp" || ext == ".ico" ? "bmp" : ext == ".jpg" ? "jpg" : nullptr;
    if (!format || image.isNull()) return false;
    try {
        // Through a new file: a failed write keeps an older picture.
        SaveImage(image, path, format);
        return true;
    } catch (const CError&) {
        return false;
    }
}

void SaveShownPicture(const QImage& image) {
    const auto path = AskSaveFile("*.jpg;*.bmp;*.ico", "Untitled");
    if (path) WriteShownPicture(image, *path);
}

std::optional<SMcFileKey> FileKeyOf(const std::string& path) {
    // The status is asked anew at each call; that is how a cache notices a changed file.
    const auto status = CFileStatus::Query(path);
    if (!status) return std::nullopt;
    return SMcFileKey{path, status->GetSize(), status->GetModified()};
}
