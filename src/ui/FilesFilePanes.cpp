// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/FilesFilePanes.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QSlider>
#include <QThreadPool>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>
#include <vector>

#include "foundation/Error.h"
#include "foundation/FileHandle.h"
#include "foundation/Text.h"
#include "packaging/ReadmeTemplate.h"
#include "platform/FileStatus.h"
#include "project/McInput.h"
#include "ui/FilesFormat.h"
#include "ui/McDialog.h"
#include "ui/UiControls.h"

namespace {

QPlainTextEdit* MakeMemo(const QString& objectName, QWidget* parent) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setTabChangesFocus(true);
    memo->setObjectName(objectName);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    return memo;
}

}  // namespace

// ---- Hex ----

TMcHexPane::TMcHexPane(TMcDialog& window) : TMcFilesPane(window, "FilesHexTabSheet") {
    auto* layout = PaneLayout(this);
    trackBar_ = new QSlider(Qt::Horizontal, this);
    trackBar_->setObjectName("HexTrackBar");
    trackBar_->setRange(0, 0);
    trackBar_->setTickPosition(QSlider::NoTicks);
    dump_ = MakeMemo("HexMemo", this);
    // A page's lines fit the window's default width where the font allows.
    QFont font = FixedFont();
    while (font.pointSizeF() > 7 && QFontMetricsF(font).horizontalAdvance(QString(78, '0')) > 500)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    dump_->setFont(font);
    layout->addWidget(trackBar_);
    layout->addWidget(dump_, 1);
    connect(trackBar_, &QSlider::valueChanged, this, [this](int position) {
        if (window_.IsRefreshing()) return;
        offset_ = static_cast<std::uint64_t>(position) * kHexPageSize;
        window_.Populate();
    });
    trackBar_->setEnabled(false);
}

void TMcHexPane::Refresh(const CMcInput& input) {
    const bool on = input.GetFileType().GetPaneHexdump();
    trackBar_->setEnabled(on);
    if (!on) {
        SetMemoText(dump_, QString());
        return;
    }
    const std::string& path = input.GetFile().GetPath();
    // A file that cannot be read shows an empty dump, not the last file's.
    const auto status = CFileStatus::Query(path);
    if (!status) return SetMemoText(dump_, QString());
    if (status->GetSize() != fileSize_) {
        offset_ = 0;
        fileSize_ = status->GetSize();
        const TMcDialog::CGuard guard(window_);
        const QSignalBlocker block(trackBar_);
        const std::uint64_t pages = fileSize_ / kHexPageSize;
        trackBar_->setRange(0, pages > INT32_MAX ? INT32_MAX : static_cast<int>(pages));
        trackBar_->setValue(0);
        trackBar_->setSingleStep(1);
        trackBar_->setPageStep(128);
    }
    std::vector<std::uint8_t> page(kHexPageSize);
    std::size_t got = 0;
    {
        const CFileHandle file = CFileHandle::Open(path, "rb");
        if (!file) return SetMemoText(dump_, QString());
        if (fseeko(file.get(), static_cast<off_t>(offset_), SEEK_SET) == 0)
            got = std::fread(page.data(), 1, page.size(), file.get());
    }
    SetMemoText(dump_, HexDumpLines(offset_, std::span(page.data(), got)).join('\n'));
}

// ---- Text ----

TMcTextPane::TMcTextPane(TMcDialog& window) : TMcFilesPane(window, "FilesTextTabSheet") {
    auto* layout = PaneLayout(this);
    text_ = MakeMemo("TextMemo", this);
    layout->addWidget(text_, 1);
    EnableMemo(text_, false);
}

void TMcTextPane::Refresh(const CMcInput& input) {
    if (!input.GetFileType().GetPaneText()) {
        shown_.reset();
        return EnableMemo(text_, false);
    }
    EnableMemo(text_, true);
    const std::optional<SMcFileKey> key = FileKeyOf(input.GetFile().GetPath());
    if (key && key == shown_) return;
    shown_ = key;
    const std::optional<QString> text = key ? TextPaneText(key->path) : std::nullopt;
    if (!text) shown_.reset();
    SetMemoText(text_, text.value_or(QString()));
}

// ---- HTML ----

TMcHtmlPane::TMcHtmlPane(TMcDialog& window) : TMcFilesPane(window, "FilesHtmlTabSheet") {
    auto* layout = PaneLayout(this);
    auto* notice = new QLabel(kHtmlPaneText, this);
    notice->setObjectName("HtmlLabel");
    notice->setAlignment(Qt::AlignCenter);
    layout->addWidget(notice, 1);
}

// ---- File ----

TMcFilePane::TMcFilePane(TMcDialog& window) : TMcFilesPane(window, "FilesFileTabSheet") {
    auto* layout = PaneLayout(this);
    panels_ = AddValuePanels(this, "File",
                             {"Local path", "File size", "Creation time", "Modification time", "Attributes",
                              "CRC32 (Zip)", "CRC32 (Adler)", "Target Path", "Detected Type"},
                             1);
    layout->addStretch(1);
    panels_[4]->setFont(FixedFont());
    EnablePanels(panels_, false);
}

TMcFilePane::~TMcFilePane() {
    if (cancel_) cancel_->store(true);
}

void TMcFilePane::Refresh(const CMcInput& input) {
    const bool on = input.GetFileType().GetPaneFile();
    EnablePanels(panels_, on);
    shown_.reset();
    if (!on) return;
    const std::string& path = input.GetFile().GetPath();
    // A file that cannot be read shows empty panels, not the last file's values.
    for (TMcPanel* panel : panels_) panel->clear();
    const auto status = CFileStatus::Query(path);
    if (!status) return;
    ShowText(panels_[0], PathToQ(path));
    // The whole size: files of 2 GiB and more must not show a negative number.
    ShowText(panels_[1], QString::number(status->GetSize()));
    // Where the file system keeps no birth time (or reports it as 0), the
    // last status change.
    const std::time_t created = status->GetCreated().value_or(0);
    ShowText(panels_[2], ToQ(FormatReadmeDate(created != 0 ? created : status->GetChanged())));
    ShowText(panels_[3], ToQ(FormatReadmeDate(status->GetModified())));
    ShowText(panels_[4], ToQ(AttributeText(*status)));
    ShowText(panels_[7], ToQ(input.GetFileType().GetTargetDir()));
    ShowText(panels_[8], ToQ(input.GetFileType().GetName()));
    shown_ = SMcFileKey{path, status->GetSize(), status->GetModified()};
    if (shown_ != summed_) {
        if (shown_->size > kInlineChecksumBytes) return StartChecksums(*shown_);
        summed_ = shown_;
        sums_ = FileChecksums(path);
    }
    ShowChecksums();
}

void TMcFilePane::ShowChecksums() {
    if (!sums_) return;
    ShowHex(panels_[5], sums_->crc32);
    ShowHex(panels_[6], sums_->adler32);
}

void TMcFilePane::StartChecksums(const SMcFileKey& key) {
    const QString busy = QStringLiteral("Computing...");
    ShowText(panels_[5], busy);
    ShowText(panels_[6], busy);
    if (running_ == key) return;
    if (cancel_) cancel_->store(true);
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    running_ = key;
    QPointer<TMcFilePane> pane(this);
    QThreadPool::globalInstance()->start([pane, key, cancel = cancel_] {
        std::optional<SFileChecksums> sums = FileChecksums(key.path, cancel.get());
        if (cancel->load()) return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [pane, key, sums] {
                if (!pane || pane->running_ != key) return;
                pane->running_.reset();
                pane->summed_ = key;
                pane->sums_ = sums;
                if (pane->shown_ != key) return;
                pane->panels_[5]->clear();
                pane->panels_[6]->clear();
                pane->ShowChecksums();
            },
            Qt::QueuedConnection);
    });
}
