// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// "-" on the command line: standard input for a file the command reads,
// standard output for an archive it writes. Both go through temporary
// files, because the readers and writers seek: a package is read from a
// copy of standard input, and an archive is written whole (a ZIP's local
// headers are completed after each entry) before it is copied to standard
// output, so that the bytes are those of a file written by name.
#pragma once

#include <iosfwd>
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
// Copies the file at path to out; errors name path.
void CliCopyToStream(const std::string& path, std::ostream& out);

