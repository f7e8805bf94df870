// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "packaging/ReleaseCheckOptions.h"

#include "foundation/Error.h"
#include "packaging/ReadmeTemplate.h"
#include "packaging/UmodRelease.h"
#include "packaging/ZipRelease.h"
#include "project/McDoc.h"

namespace {

// Describes, for each kind of release, how the project check should see the inputs: the name an
// input gets inside the release, the entries the release adds by itself, and whether all inputs
// and the game's folder layout count. The first overload builds this from the document by asking
// the same naming helpers for names; the second lays it over options the caller has already
// filled.
constexpr const char* kReadmeWayOut =
    "give the generated readme another name (Readme page: Manual) or empty its template";

}  // namespace

SMcCheckOptions ReleaseCheckOptions(const CMcDoc& doc, EMcReleaseKind kind) {
    SMcCheckOptions options;
    // Only the readme's text decides whether it is listed. The name may still be nothing and is
    // handed on as it is.
    const bool readme = MakeReadme(doc).has_value();
    const std::optional<std::string> readmeName = MakeReadmeFileName(doc);
    switch (kind) {
        case EMcReleaseKind::Zip:
        case EMcReleaseKind::GZip: {
            const int pathMode = kind == EMcReleaseKind::Zip ? doc.GetZipPathMode() : doc.GetGZipPathMode();
            // pathMode is captured by value because the function object outlives this call.
            options.entryName = [pathMode](const CMcInput& input) { return MakeEntryName(pathMode, input); };
            options.gameLayout = pathMode == 0;
            if (readme)
                options.generated.push_back(
                    {MakeReadmeEntryName(pathMode, readmeName), "the generated readme", kReadmeWayOut});
            // The extra text entry exists only for a GZip release with a comment; a Zip release
            // does not get it.
            if (kind == EMcReleaseKind::GZip && !doc.GetGZipComment().empty())
                options.generated.push_back({kTarReadmeName, "the TAR archive's text of the comment",
                                             "rename the input or empty the comment"});
            break;
        }
        case EMcReleaseKind::Umod: {
            options.allInputs = true;
            options.gameLayout = true;
            // A name the installer cannot read fails the writer itself; the
            // check compares it as it stands.
            options.entryName = [](const CMcInput& input) {
                try {
                    return UmodPackageName(input);
                } catch (const CError&) {
                    // With target folder "System" and file "DM-X.unr" this gives
                    // "System/DM-X.unr".
                    return input.GetTargetDir() + "/" + input.GetFile().GetNameExt();
                }
            };
            const char* manifestWayOut =
                "a UMOD package carries its own manifests: remove the input from the project";
            // Both manifests are listed whether or not there is a readme.
            options.generated.push_back(
                {"System\\Manifest.ini", "the UMOD package's manifest", manifestWayOut});
            options.generated.push_back(
                {"System\\Manifest.int", "the UMOD package's manifest", manifestWayOut});
            if (readme) {
                try {
                    // If the name throws, push_back is never reached and the list stays as it was.
                    options.generated.push_back(
                        {UmodReadmeName(doc, readmeName), "the generated readme", kReadmeWayOut});
                } catch (const CError&) {
                    // Not a name the installer reads: the writer says so.
                }
            }
            break;
        }
        case EMcReleaseKind::Redirect:
            // Folders are dropped, so inputs of the same name from different folders get the same
            // entry name.
            options.entryName = [](const CMcInput& input) { return input.GetFile().GetNameExt(); };
            break;
    }
    return options;
}

SMcCheckOptions ReleaseCheckOptions(const CMcDoc& doc, EMcReleaseKind kind, SMcCheckOptions base) {
    SMcCheckOptions view = ReleaseCheckOptions(doc, kind);
    // The four fields set here replace those of base outright: generated entries the caller had
    // put in are lost, not merged. Its other fields are kept.
    base.entryName = std::move(view.entryName);
    base.generated = std::move(view.generated);
    base.allInputs = view.allInputs;
    base.gameLayout = view.gameLayout;
    return base;
}
