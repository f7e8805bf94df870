// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// "-" on the command line: standard input for a file the command reads,
// standard output for an archive it writes. Both go through temporary
// files, because the readers and writers seek: a package is read from a
// copy of standard input, and an archive is written whole (a ZIP's local
// headers are completed after each entry) before it is copied to standard
// output, so that the bytes are those of a file written by name.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <streambuf>
#include <string>

// A copy of standard input in a temporary file without a name, so that
// nothing is left behind however the program ends; Path() opens it.
class CliStandardInputCopy {
public:
    CliStandardInputCopy();
    ~CliStandardInputCopy();
    CliStandardInputCopy(const CliStandardInputCopy&) = delete;
    CliStandardInputCopy& operator=(const CliStandardInputCopy&) = delete;
    const std::string& Path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};
// Runs action on the file a command reads: the given name, or for "-" a
// copy of standard input, which errors then call "standard input".
void CliWithInputFile(const std::string& given, const std::function<void(const std::string& path)>& action);

// Copies the file at path to out; errors name path.
void CliCopyToStream(const std::string& path, std::ostream& out);

// A stream buffer that writes to a descriptor with write(2): standard
// output in pieces of 64 KiB, standard error one whole line at a time (a
// message built of many pieces is one write, and a progress line is written
// when flushed). The first failed write is kept with its reason; what is
// written after it is dropped.
class CliDescriptorBuffer final : public std::streambuf {
public:
    CliDescriptorBuffer(int fd, bool byLine) : fd_(fd), byLine_(byLine) {}
    // The error number of the first failed write, 0 while none failed.
    int Error() const { return error_; }
    // Whether the failure has been told to the user already.
    bool Reported() const { return reported_; }
    void SetReported() { reported_ = true; }

protected:
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int_type overflow(int_type ch) override;
    int sync() override;

private:
    void WriteHeld(std::size_t count);
    bool WriteAll(const char* data, std::size_t size);

    int fd_;
    bool byLine_;
    std::string held_;
    int error_ = 0;
    bool reported_ = false;
};

// While one exists, std::cout and std::cerr write through descriptor
// buffers; when it ends, both are flushed and given their own back.
class CliStandardStreams {
public:
    CliStandardStreams();
    ~CliStandardStreams();
    CliStandardStreams(const CliStandardStreams&) = delete;
    CliStandardStreams& operator=(const CliStandardStreams&) = delete;

private:
    std::unique_ptr<CliDescriptorBuffer> out_, err_;
    std::streambuf* oldOut_;
    std::streambuf* oldErr_;
};

// Flushes out and throws CError("write error", reason) when anything
// written to it failed to arrive (a full disk, a closed pipe): a summary
// that follows an archive on standard output is printed only after this.
// The failure then counts as told.
void CliFinishOutput(std::ostream& out);

// Whether everything written to out arrived, after flushing it; error is
// the reason's error number (0 when unknown). A failure told already by
// CliFinishOutput counts as arrived.
bool CliOutputArrived(std::ostream& out, int& error);
