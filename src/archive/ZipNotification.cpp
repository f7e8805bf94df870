// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "archive/ZipNotification.h"

#include <cstdio>

namespace {

template <typename T>
void Put(CCpuMutex& m, T& field, const T& value) {
    CCpuLock lock(m);
    field = value;
}

template <typename T>
T Take(CCpuMutex& m, const T& field) {
    CCpuLock lock(m);
    return field;
}

}  // namespace

void CZipNotification::SetTask(const std::string& task) { Put(mutex_, task_, task); }
std::string CZipNotification::GetTask() { return Take(mutex_, task_); }
void CZipNotification::SetFileName(const std::string& name) { Put(mutex_, fileName_, name); }
std::string CZipNotification::GetFileName() { return Take(mutex_, fileName_); }

void CZipNotification::SetTotalFiles(std::int32_t n) { Put(mutex_, totalFiles_, n); }
std::int32_t CZipNotification::GetTotalFiles() { return Take(mutex_, totalFiles_); }
void CZipNotification::SetFilesDone(std::int32_t n) { Put(mutex_, filesDone_, n); }
std::int32_t CZipNotification::GetFilesDone() { return Take(mutex_, filesDone_); }
void CZipNotification::SetFileBytes(std::int32_t n) { Put(mutex_, fileBytes_, n); }
std::int32_t CZipNotification::GetFileBytes() { return Take(mutex_, fileBytes_); }
void CZipNotification::SetFileBytesDone(std::int32_t n) { Put(mutex_, fileBytesDone_, n); }
std::int32_t CZipNotification::GetFileBytesDone() { return Take(mutex_, fileBytesDone_); }
void CZipNotification::SetTotalBytes(std::uint32_t n) { Put(mutex_, totalBytes_, n); }
std::uint32_t CZipNotification::GetTotalBytes() { return Take(mutex_, totalBytes_); }
void CZipNotification::SetTotalBytesDone(std::uint32_t n) { Put(mutex_, totalBytesDone_, n); }
std::uint32_t CZipNotification::GetTotalBytesDone() { return Take(mutex_, totalBytesDone_); }

void CZipNotification::SetCancel(bool cancel) { Put(mutex_, cancel_, cancel); }
bool CZipNotification::IsCancel() { return Take(mutex_, cancel_); }
void CZipNotification::SetDone(bool done) { Put(mutex_, done_, done); }
bool CZipNotification::IsDone() { return Take(mutex_, done_); }

std::string CZipNotification::FormatCount(std::uint32_t n) {
    char text[32];
    if (n < 1000)
        std::snprintf(text, sizeof text, "%u", n);
    else if (n < 1000000)
        std::snprintf(text, sizeof text, "%u.%uK", n / 1000, (n % 1000) / 100);
    else
        std::snprintf(text, sizeof text, "%u.%uM", n / 1000000, (n % 1000000) / 100000);
    return text;
}
