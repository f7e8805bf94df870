// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CZipNotification: progress and cancel state shared by an archive job
// (worker thread) and its progress dialog (user interface thread).
//
// Every field is guarded by the notification's own lock, taken for the
// single read or write of one field. The texts are copied on set and
// copied again on get, so a reader never sees a text the writer released.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/CpuMutex.h"

class CZipNotification {
public:
    CZipNotification() = default;
    CZipNotification(const CZipNotification&) = delete;
    CZipNotification& operator=(const CZipNotification&) = delete;

    void SetTask(const std::string& task);
    std::string GetTask();
    void SetFileName(const std::string& name);
    std::string GetFileName();

    void SetTotalFiles(std::int32_t n);
    std::int32_t GetTotalFiles();
    void SetFilesDone(std::int32_t n);
    std::int32_t GetFilesDone();
    void SetFileBytes(std::int32_t n);
    std::int32_t GetFileBytes();
    void SetFileBytesDone(std::int32_t n);
    std::int32_t GetFileBytesDone();
    void SetTotalBytes(std::uint32_t n);
    std::uint32_t GetTotalBytes();
    void SetTotalBytesDone(std::uint32_t n);
    std::uint32_t GetTotalBytesDone();

    void SetCancel(bool cancel);
    bool IsCancel();
    void SetDone(bool done);
    bool IsDone();

    // The dialog's count text for n: "999", "1.9K", "999.9K", "123.4M".
    static std::string FormatCount(std::uint32_t n);

private:
    CCpuMutex mutex_;
    std::string task_;
    std::string fileName_;
    std::int32_t totalFiles_ = 0;
    std::int32_t filesDone_ = 0;
    std::int32_t fileBytes_ = 0;
    std::int32_t fileBytesDone_ = 0;
    std::uint32_t totalBytes_ = 0;
    std::uint32_t totalBytesDone_ = 0;
    bool cancel_ = false;
    bool done_ = false;
};
