// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "packaging/ServerRedirect.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "archive/ZipNotification.h"
#include "foundation/Error.h"
#include "foundation/IniFile.h"
#include "foundation/NewFile.h"
#include "foundation/SafeOutput.h"
#include "foundation/Text.h"
#include "packaging/ReleaseJob.h"
#include "project/McDependencies.h"
#include "project/McDoc.h"
#include "unreal/UnUtils.h"

namespace fs = std::filesystem;

namespace {

// Chooses the packages that clients of a game server may download, and keeps a folder of
// compressed copies in step with that choice. CServerChooser reads the server's ini and map
// folders and follows imports recursively to build an SMcServerSet. SyncServerRedirect compares
// that set with the state file of the last run and plans one step per output. Unless it is a dry
// run, it then locks the folder, compresses, deletes and saves the new state. The two halves share
// only the set, so a caller can choose once and sync later.
constexpr const char* kMapExtensions[] = {".unr", ".ut2", ".un2"};
// LoadState compares the first line with this exactly, and SaveState writes it. A change to the
// fields of an entry needs a new header, or old files would be read with the wrong meaning.
constexpr const char* kStateHeader = "modcrate-redirect 1";

std::string FileName(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// The package of an ini entry "Package.Class" or "Package".
std::string PackageOfEntry(const std::string& entry) {
    // Without a dot, find gives npos and the whole entry is kept. "Foo.Bar" and " foo " both
    // become "foo".
    return StrLowerCopy(TrimCopy(entry.substr(0, entry.find('.'))));
}

// Callers use the import's path only when this holds. Of the other states, they record Missing and
// pass over the rest.
bool Answered(const SMcImport& import) {
    return import.state == EMcImportState::Found || import.state == EMcImportState::Installed;
}

// Built for a single use: the constructor sets up the resolver, and Choose collects the roots, has
// Add follow their imports, and moves the result out. The caller's install and stock are kept by
// pointer and must outlive the object.
class CServerChooser {
public:
    CServerChooser(const SGameInstall& install, const CStockData& stock) : stock_(stock.Of(install.game)) {
        // The server's own folders, searched in its order after the game's
        // own packages.
        options_.installedFolders = install.Folders();
        options_.stock = &stock;
        options_.game = install.game;
        options_.install = &install;
        // The resolver is created here and not in the initializer list because options_ has to be
        // filled in first.
        resolver_.emplace(doc_, options_);
        set_.install = install;
    }

    SMcServerSet Choose() {
        const SGameInstall& install = set_.install;
        CWinIniFile ini;
        ini.Load(install.ini);
        std::vector<std::string> serverPackages;
        for (const CWinIniItem& item : ini.GetAll("Engine.GameEngine", "ServerPackages")) {
            const std::string name = TrimCopy(item.GetValue());
            if (!name.empty()) serverPackages.push_back(name);
        }
        // A package named in both lists is meant for clients, so only those that ServerActors
        // alone names go into actorsOnly_. With ServerPackages=Foo and the actors Foo.A and Bar.B,
        // only "bar" is put there.
        std::unordered_set<std::string> listed;
        for (const std::string& name : serverPackages) listed.insert(StrLowerCopy(name));
        for (const CWinIniItem& item : ini.GetAll("Engine.GameEngine", "ServerActors")) {
            const std::string package = PackageOfEntry(item.GetValue());
            if (!package.empty() && !listed.count(package)) actorsOnly_.insert(package);
        }

        std::vector<std::string> maps;
        for (const SGameSearchPath& path : install.paths) {
            const bool mapPath =
                std::any_of(std::begin(kMapExtensions), std::end(kMapExtensions),
                            [&](const char* e) { return StrEqualNoCase(path.extension, e); });
            if (!mapPath) continue;
            std::error_code ec;
            for (const fs::directory_entry& entry : fs::directory_iterator(path.folder, ec)) {
                const std::string name = entry.path().filename().string();
                // Maps that come with the game are left out, as clients already have them.
                if (!StrEndsNoCase(name, path.extension) || stock_.HasFile(name)) continue;
                if (!entry.is_regular_file(ec)) continue;
                // Two search paths may name the same folder, which would list its maps twice.
                if (std::find(maps.begin(), maps.end(), entry.path().string()) == maps.end())
                    maps.push_back(entry.path().string());
            }
        }
        // Whole paths are compared without case, so the folder decides before the file name does.
        std::sort(maps.begin(), maps.end(), [](const std::string& a, const std::string& b) {
            return StrLowerCopy(a) < StrLowerCopy(b);
        });
        for (const std::string& map : maps) Add(map, "map");
        for (const std::string& name : serverPackages) {
            if (resolver_->IsGameOwn(name)) continue;
            const SMcImport found = resolver_->Resolve(name, {});
            if (Answered(found))
                Add(found.path, "ServerPackages");
            else if (found.state == EMcImportState::Missing)
                set_.missing.push_back({name, "ServerPackages"});
        }
        // A member is not moved implicitly on return, hence std::move. It leaves set_ emptied, so
        // Choose must not be called again.
        return std::move(set_);
    }

private:
    // Adds one package and then, depth first, what it imports. The path is marked as seen before
    // the file is read, so circular imports end, and a file that is unreadable or server-side only
    // is recorded once however many packages import it.
    void Add(const std::string& path, const std::string& reason) {
        if (!seen_.insert(StrLowerCopy(path)).second) return;
        const std::string nameExt = FileName(path);
        std::vector<std::string> imports;
        SMcServerPackage package{path, nameExt, reason, 0, {}};
        try {
            CUnUtils unreal(path);
            // Returning here also leaves its imports unfollowed; they are chosen only if something
            // else brings them in.
            if (unreal.GetFile().IsServerSideOnly()) {
                set_.serverOnly.push_back(path);
                return;
            }
            package.size = unreal.GetFile().GetSize();
            for (const unr_package_s& p : unreal.GetPackages()) imports.emplace_back(p.name);
        } catch (const CError& e) {
            set_.unreadable.push_back(e.GetMessage());
            return;
        }
        // The recursive calls append to set_.packages and may move its elements, so this package
        // is later reached by index and not by reference.
        const std::size_t index = set_.packages.size();
        // Marked before the imports are followed. If A imports B and B imports A, the inner Add
        // for A returns at once, yet A is found in chosen_ and is recorded among the imports of B.
        chosen_.insert(StrLowerCopy(path));
        set_.packages.push_back(std::move(package));
        for (const std::string& name : imports) {
            // Checked before resolving, so such a package is left out even though the server has
            // its file.
            if (actorsOnly_.count(StrLowerCopy(name))) {
                set_.serverOnly.push_back(name);
                continue;
            }
            const SMcImport found = resolver_->Resolve(name, {});
            if (!Answered(found)) {
                if (found.state == EMcImportState::Missing) set_.missing.push_back({name, nameExt});
                continue;
            }
            Add(found.path, "imported by " + nameExt);
            // Add may have turned the package down as server-side only or unreadable, so the
            // import is recorded only if it was really chosen.
            if (chosen_.count(StrLowerCopy(found.path))) set_.packages[index].imports.push_back(found.path);
        }
    }

    const CGameStock& stock_;
    CMcDoc doc_;
    SMcResolveOptions options_;
    std::optional<CMcPackageResolver> resolver_;
    std::unordered_set<std::string> actorsOnly_;  // lower-case package names
    std::unordered_set<std::string> seen_;        // lower-case paths looked at
    std::unordered_set<std::string> chosen_;      // lower-case paths chosen
    SMcServerSet set_;
};

// --- state ---------------------------------------------------------------------

struct SStateEntry {
    std::string source;
    std::uint64_t size = 0;
    std::int64_t time = 0;  // nanoseconds
    // Decides when the size is the same but the time differs.
    std::string fingerprint;
    std::uint64_t outSize = 0;  // 0: not written, not worth compressing
    std::int64_t outTime = 0;
    // Kept as 0 for formats other than Uz, which do not depend on the signature option.
    int signature = 0;
};

using State = std::map<std::string, SStateEntry>;  // output file name -> entry

std::int64_t TimeOf(const struct stat& st) {
    // The cast comes before the multiplication, so it is done in 64 bits. 5 seconds and 7
    // nanoseconds give 5000000007.
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// With no state file the state is empty, so every package is planned as new. A file that exists
// but does not parse is an error instead, as going on would treat the outputs listed in it as
// foreign.
State LoadState(const std::string& path) {
    State state;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return state;
    // lstat does not follow links, so a symbolic link in place of the state file is refused here.
    if (!S_ISREG(st.st_mode)) throw CError::File(path, "Not a regular file");
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line) || line != kStateHeader)
        throw CError::File(path, "Not a state file of this program");
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream stream(line);
        for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
        // The output's name and the seven members of SStateEntry, in the order SaveState writes
        // them.
        if (fields.size() != 8) throw CError::File(path, "Invalid format");
        // The number conversions throw standard exceptions for text that is no number or is out of
        // range; they are turned into an error that names the file.
        try {
            state[fields[0]] = {fields[1],           std::stoull(fields[2]), std::stoll(fields[3]),
                                fields[4],           std::stoull(fields[5]), std::stoll(fields[6]),
                                std::stoi(fields[7])};
        } catch (const std::exception&) {
            throw CError::File(path, "Invalid format");
        }
    }
    return state;
}

// The order of the fields must match LoadState, which reads them by position. The entry is the
// name, source, size, time, fingerprint, outSize, outTime and signature, with tabs between them.
void SaveState(const std::string& path, const State& state) {
    std::string text = std::string(kStateHeader) + "\n";
    for (const auto& [name, e] : state)
        text += name + "\t" + e.source + "\t" + std::to_string(e.size) + "\t" + std::to_string(e.time) +
                "\t" + e.fingerprint + "\t" + std::to_string(e.outSize) + "\t" + std::to_string(e.outTime) +
                "\t" + std::to_string(e.signature) + "\n";
    SSafeOutputOptions options;
    options.createMode = 0600;
    CSafeOutput output(path, options);
    output.Write(text.data(), text.size());
    output.Commit();
}

// Tabs separate the fields of the state file and line ends its entries, and nothing is escaped, so
// a name holding either could not be read back.
bool NoTabOrLineEnd(const std::string& text) {
    return text.find_first_of("\t\r\n") == std::string::npos;
}

// A step together with what the second phase of SyncServerRedirect needs to carry it out and
// record it.
struct SPlanned {
    SMcServerStep step;
    EUzFormat format = EUzFormat::Uz;
    std::string fingerprint;  // the package's fingerprint, when it was read
    // Taken while planning and recorded after compressing. If the package is modified in between,
    // its time differs from the recorded one and the next run compares it again.
    struct stat source {};
};

}  // namespace

SMcServerSet ChooseServerPackages(const SGameInstall& install, const CStockData& stock) {
    return CServerChooser(install, stock).Choose();
}

const char* ServerActionName(EMcServerAction action) {
    switch (action) {
        case EMcServerAction::Write:
            return "write";
        case EMcServerAction::Keep:
            return "keep";
        case EMcServerAction::Remove:
            return "remove";
        case EMcServerAction::Stale:
            return "stale";
    }
    // Reached only for a value outside the enumerators.
    return "write";
}

// Works in two phases, each run inside ReleaseFailure so that errors end up in result.error. The
// first only reads and plans; the second changes the folder. Foreign files are settled while
// planning, so a refusal stops the run before anything is written, and replaceForeign is asked in
// a dry run too.
SMcServerResult SyncServerRedirect(const SMcServerSet& set, const SMcServerOptions& options,
                                   CZipNotification& n) {
    SMcServerResult result;
    const SMcRedirectOptions& redirect = options.redirect;
    const std::string& folder = redirect.folder;
    const std::string statePath = folder + "/" + kServerStateName;
    std::vector<SPlanned> planned;
    State state;
    result.error = ReleaseFailure([&] {
        state = LoadState(statePath);
        std::unordered_set<std::string> outputs;
        for (const SMcServerPackage& package : set.packages) {
            SPlanned p;
            if (::stat(package.path.c_str(), &p.source) != 0)
                throw CError::System(package.path, errno);
            const auto version = RedirectPackageVersionOf(package.path);
            if (!version) throw CError::File(package.path, "Not an Unreal package");
            p.format = RedirectFormatFor(package.path, *version, redirect);
            const std::string name = RedirectFileName(package.nameExt, p.format);
            if (!NoTabOrLineEnd(name) || !NoTabOrLineEnd(package.path))
                throw CError::File(package.path, "Name holds a tab or a line end");
            // Compared without case, as on some file systems names that differ only in case are
            // one file. Packages of the same name in two folders also end here if they share a
            // format.
            if (!outputs.insert(StrLowerCopy(name)).second)
                throw CError(folder + "/" + name, "Two packages of the server have this name");
            SMcServerStep& step = p.step;
            step.output = folder + "/" + name;
            step.input = package.path;
            step.inputBytes = static_cast<std::uint64_t>(p.source.st_size);
            // Must be worked out as it is when the entry is recorded below. The 0 keeps a new
            // signature option from rewriting files of other formats.
            const int signature = p.format == EUzFormat::Uz ? redirect.signature : 0;

            struct stat out {};
            // lstat sees a link itself, even a dangling one. A link therefore counts as existing,
            // and fails the regular-file test below if it has replaced a recorded output.
            const bool outExists = ::lstat(step.output.c_str(), &out) == 0;
            const auto entry = state.find(name);
            if (entry == state.end()) {
                // replaceForeign, when set, decides instead of redirect.replace.
                if (outExists &&
                    !(options.replaceForeign ? options.replaceForeign(step.output) : redirect.replace))
                    throw CError(step.output, FileExistsReason(kServerForeignFile));
                step.why = outExists ? "replaces a file not written here" : "new";
            } else {
                const SStateEntry& e = entry->second;
                // The output is fine if it is just as the last run left it. An entry with outSize
                // 5000 needs a regular file of 5000 bytes with the recorded time; one with outSize
                // 0 needs no file to be there.
                const bool outputOk = e.outSize == 0
                                          ? !outExists
                                          : outExists && S_ISREG(out.st_mode) &&
                                                static_cast<std::uint64_t>(out.st_size) == e.outSize &&
                                                TimeOf(out) == e.outTime;
                step.outputBytes = outputOk ? e.outSize : 0;
                step.action = EMcServerAction::Keep;
                // The tests go from cheap to costly, and the first that fails sets the reason. The
                // package's contents are read for the fingerprint only when its path and size
                // match and its time does not.
                if (!outputOk) {
                    step.action = EMcServerAction::Write;
                    step.why = outExists ? "changed in the folder" : "missing";
                } else if (e.signature != signature) {
                    step.action = EMcServerAction::Write;
                    step.why = "other signature";
                } else if (e.source != package.path || e.size != step.inputBytes) {
                    step.action = EMcServerAction::Write;
                    step.why = "changed";
                } else if (e.time != TimeOf(p.source)) {
                    // Touched: the contents decide.
                    p.fingerprint = RedirectFileFingerprint(package.path);
                    if (p.fingerprint != e.fingerprint) {
                        step.action = EMcServerAction::Write;
                        step.why = "changed";
                    }
                }
                if (step.action == EMcServerAction::Keep)
                    step.why = e.outSize == 0 ? "not worth compressing" : "";
            }
            planned.push_back(std::move(p));
        }
        // What remains in the state belongs to packages no longer in the set.
        for (const auto& [name, e] : state) {
            if (outputs.count(StrLowerCopy(name))) continue;
            SMcServerStep step;
            step.action = options.prune ? EMcServerAction::Remove : EMcServerAction::Stale;
            step.output = folder + "/" + name;
            step.outputBytes = e.outSize;
            step.why = "its package left the server";
            // The format is only a filler here: it is read for Write steps alone.
            planned.push_back({step, EUzFormat::Uz, {}, {}});
        }
    });
    // Copied even after an error, so the caller sees the steps planned up to the failure.
    for (const SPlanned& p : planned) result.steps.push_back(p.step);
    if (result.error || options.dryRun) return result;

    result.error = ReleaseFailure([&] {
        // Held until the end of this block, so it covers the state file as well as the outputs.
        const CFolderLock lock(folder);
        std::vector<std::string> names{kServerStateName};
        for (const SPlanned& p : planned) names.push_back(FileName(p.step.output));
        RemoveSiblingLeftovers(folder, names);

        // Indices into planned. The files are handed over in this order, and the results are
        // matched back by position below, so neither list may be reordered in between.
        std::vector<std::size_t> toWrite;
        for (std::size_t i = 0; i < planned.size(); ++i)
            if (planned[i].step.action == EMcServerAction::Write) toWrite.push_back(i);
        if (!toWrite.empty()) {
            SMcRedirectOptions writeOptions = redirect;
            // Planning has already settled which files may be replaced, and an outdated output has
            // to be overwritten.
            writeOptions.replace = true;
            // A package not worth compressing is a normal result here: it is recorded with outSize
            // 0, so the next run does not try it again while it is unchanged.
            writeOptions.failOnSkipped = false;
            SMcRedirectResult written = WriteRedirectFiles(n, writeOptions, [&] {
                std::vector<SMcRedirectFile> files;
                for (std::size_t i : toWrite) {
                    SMcRedirectFile file;
                    file.input = planned[i].step.input;
                    file.output = planned[i].step.output;
                    file.format = planned[i].format;
                    file.inputBytes = planned[i].step.inputBytes;
                    files.push_back(std::move(file));
                }
                return files;
            });
            // Thrown again so that the enclosing ReleaseFailure puts it in result.error.
            if (written.error) throw *written.error;
            for (std::size_t k = 0; k < toWrite.size(); ++k) {
                SPlanned& p = planned[toWrite[k]];
                const SMcRedirectFile& file = written.files[k];
                p.step.outputBytes = file.written ? file.outputBytes : 0;
                if (!file.written) p.step.why = "not worth compressing";
                SStateEntry e{p.step.input,
                              p.step.inputBytes,
                              TimeOf(p.source),
                              file.fingerprint,
                              0,
                              0,
                              p.format == EUzFormat::Uz ? redirect.signature : 0};
                // Size and time are read back from the disk because the next run compares them
                // with an lstat of the same file.
                struct stat out {};
                if (file.written && ::lstat(file.output.c_str(), &out) == 0) {
                    e.outSize = static_cast<std::uint64_t>(out.st_size);
                    e.outTime = TimeOf(out);
                }
                state[FileName(file.output)] = e;
                result.written.push_back(file);
            }
        }
        // Stale steps are passed over: their entries stay in the state, so later runs report them
        // again and a run with prune can still remove them.
        for (SPlanned& p : planned) {
            const std::string name = FileName(p.step.output);
            if (p.step.action == EMcServerAction::Keep) {
                // A touched package of the same contents: its new time.
                if (auto it = state.find(name); it != state.end()) it->second.time = TimeOf(p.source);
            } else if (p.step.action == EMcServerAction::Remove) {
                // A file that is already gone is no error. An entry with outSize 0 had no file to
                // begin with, yet its entry must still be erased.
                if (::unlink(p.step.output.c_str()) != 0 && errno != ENOENT)
                    throw CError::System(p.step.output, errno);
                state.erase(name);
            }
        }
        SaveState(statePath, state);
    });
    // Compressing has changed outputBytes and sometimes why in planned, so the copies made before
    // are replaced.
    result.steps.clear();
    for (const SPlanned& p : planned) result.steps.push_back(p.step);
    return result;
}
