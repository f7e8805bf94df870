// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The panes of the Files page that show any file: the hex dump, the text,
// the fixed HTML notice and the file's details with its checksums.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ui/FilesFormat.h"
#include "ui/FilesPane.h"

class QLabel;
class QPlainTextEdit;
class QSlider;

// "Hex": one page of 512 bytes, chosen with the track bar.
class TMcHexPane : public TMcFilesPane {
    Q_OBJECT
public:
    explicit TMcHexPane(TMcDialog& window);
    void Refresh(const CMcInput& input) override;
    // The offset of the page shown (a multiple of 512) and the size of the
    // file last dumped; the page is kept while the size stays the same.
    std::uint64_t GetHexOffset() const { return offset_; }
    std::uint64_t GetHexFileSize() const { return fileSize_; }

private:
    std::uint64_t offset_ = 0;
    std::uint64_t fileSize_ = 0;
    QSlider* trackBar_;
    QPlainTextEdit* dump_;
};

// "Text": the file's lines, read-only (of a large file only its start).
// The text is loaded once per file; a refresh of the same file keeps it.
class TMcTextPane : public TMcFilesPane {
    Q_OBJECT
public:
    explicit TMcTextPane(TMcDialog& window);
    void Refresh(const CMcInput& input) override;

private:
    QPlainTextEdit* text_;
    std::optional<SMcFileKey> shown_;
};

// "HTML": a fixed notice.
class TMcHtmlPane : public TMcFilesPane {
    Q_OBJECT
public:
    explicit TMcHtmlPane(TMcDialog& window);
    void Refresh(const CMcInput&) override {}
};

// "File": path, size, times, attributes, the two checksums, target
// directory and type of the input. The checksums of a small file are
// computed at once; those of a larger one on a thread of their own, while
// the panels read "Computing...". The last file's checksums are kept.
class TMcFilePane : public TMcFilesPane {
    Q_OBJECT
public:
    explicit TMcFilePane(TMcDialog& window);
    ~TMcFilePane() override;
    void Refresh(const CMcInput& input) override;
    // Files up to this size are checksummed on the interface thread.
    static constexpr std::uint64_t kInlineChecksumBytes = 8 * 1024 * 1024;

private:
    void ShowChecksums();
    void StartChecksums(const SMcFileKey& key);
    std::vector<TMcPanel*> panels_;
    std::optional<SMcFileKey> shown_;
    std::optional<SMcFileKey> summed_;
    std::optional<SFileChecksums> sums_;
    std::optional<SMcFileKey> running_;
    std::shared_ptr<std::atomic<bool>> cancel_;
};

inline constexpr const char* kHtmlPaneText = "Under construction. Needs ActiveX control. (html.ocx)";
