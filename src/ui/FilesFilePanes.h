// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The panes of the Files page that show any file: the hex dump, the text,
// the fixed HTML notice and the file's details with its checksums.
#pragma once

#include <cstdint>
#include <vector>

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

// "Text": the file's lines, read-only.
class TMcTextPane : public TMcFilesPane {
    Q_OBJECT
public:
    explicit TMcTextPane(TMcDialog& window);
    void Refresh(const CMcInput& input) override;

private:
    QPlainTextEdit* text_;
};

// "HTML": a fixed notice.
class TMcHtmlPane : public TMcFilesPane {
    Q_OBJECT
public:
    explicit TMcHtmlPane(TMcDialog& window);
    void Refresh(const CMcInput&) override {}
};

// "File": path, size, times, attributes, the two checksums, target
// directory and type of the input.
class TMcFilePane : public TMcFilesPane {
    Q_OBJECT
public:
    explicit TMcFilePane(TMcDialog& window);
    void Refresh(const CMcInput& input) override;

private:
    std::vector<TMcPanel*> panels_;
};

inline constexpr const char* kHtmlPaneText = "Under construction. Needs ActiveX control. (html.ocx)";
