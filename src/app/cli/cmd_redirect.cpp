// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli redirect: writes the compressed copies of the project's
// packages that a game server's download redirect serves (.uz, .uz2).
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "CliCheck.h"
#include "CliInterrupts.h"
#include "CliPaths.h"
#include "CliProject.h"
#include "CliRelease.h"
#include "CliText.h"
#include "foundation/Error.h"
#include "packaging/RedirectRelease.h"
#include "project/McDoc.h"

namespace {

SMcRedirectOptions ParseOptions(const CliArgs& args) {
    SMcRedirectOptions options;
    const std::string format = args.Value("--format").value_or("auto");
    if (format == "uz")
        options.format = EUzFormat::Uz;
    else if (format == "uz2")
        options.format = EUzFormat::Uz2;
    else if (format != "auto")
        throw CliUsageError("--format takes auto, uz or uz2");
    const std::string signature = args.Value("--signature").value_or("1234");
    if (signature == "5678")
        options.signature = kUzSignatureMakers;
    else if (signature != "1234")
        throw CliUsageError("--signature takes 1234 or 5678");
    options.replace = args.Has("--force");
    options.failOnSkipped = args.Has("--strict");
    return options;
}

std::string Ratio(std::uint64_t part, std::uint64_t whole) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%",
                  whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0);
    return text;
}

int RunRedirect(CliContext& ctx) {
    const CliArgs args(ctx.args, {"--force", "--progress", "--strict"}, {"--format", "--signature"});
    args.Expect(2, 2);
    SMcRedirectOptions options = ParseOptions(args);
    const std::string project = args.Positional()[0];
    options.folder = CliAbsolutePath(args.Positional()[1]);

    const CliHoldInterrupts hold;
    CMcDoc doc;
    CliLoadProject(doc, ctx, project);
    // The release check of the other releases; the files of a redirect
    // folder stand side by side under their own names.
    SMcCheckOptions check;
    check.entryName = [](const CMcInput& input) { return input.GetFile().GetNameExt(); };
    CliCheckRelease(ctx, "redirect", doc, check, options.folder, args.Has("--strict"));

    for (const SMcRedirectFile& file : PlanRedirect(doc, options)) {
        std::error_code exists;
        if (!options.replace && std::filesystem::symlink_status(file.output, exists).type() !=
                                    std::filesystem::file_type::not_found)
            throw CError(file.output, "File exists (use --force to replace it)");
    }
    std::error_code ec;
    std::filesystem::create_directories(options.folder, ec);
    if (ec) throw CError(options.folder, ec.message());

    SMcRedirectResult result;
    CliRunReleaseJob(doc, args.Has("--progress"), [&](CMcDoc& d) { result = WriteRedirect(d, options); });
    if (result.error) {
        if (*result.error == kReleaseCancelled) throw CError(kReleaseCancelled);
        std::string message = *result.error;
        if (message.find(kRedirectNothingWritten) != std::string::npos) message += " (--strict)";
        CliAboutFile(options.folder, [&] { throw CError(message); });
    }
    std::ostream& summary = CliSummary(ctx);
    std::uint64_t in = 0;
    std::uint64_t out = 0;
    std::size_t written = 0;
    for (const SMcRedirectFile& file : result.files) {
        if (!file.written) {
            ctx.err << "modcrate-cli redirect: warning: " << CliPrintable(file.input) << ": "
                    << kRedirectNotSmaller << "; not written\n";
            continue;
        }
        summary << CliPrintable(file.output) << ": " << file.inputBytes << " bytes packed into "
                << file.outputBytes << " bytes (" << Ratio(file.outputBytes, file.inputBytes) << ")\n";
        in += file.inputBytes;
        out += file.outputBytes;
        ++written;
    }
    summary << CliPrintable(options.folder) << ": " << written << (written == 1 ? " file" : " files") << ", "
            << in << " bytes packed into " << out << " bytes (" << Ratio(out, in) << ")";
    if (result.Skipped() > 0) summary << ", " << result.Skipped() << " not worth compressing";
    summary << "\n";
    return 0;
}

CliRegistrar reg{{"redirect",
                  "PROJECT.mcp OUTDIR [--format auto|uz|uz2] [--signature 1234|5678] [--force] [--strict] "
                  "[--progress]",
                  "Write the compressed packages a game server's download redirect serves",
                  "Compresses each checked input that is an Unreal package into OUTDIR (made\n"
                  "when missing) as NAME.EXT.uz for package versions below 100 (Unreal,\n"
                  "Unreal Tournament) or NAME.EXT.uz2 from 100 on (UT2003, UT2004), byte\n"
                  "for byte what the games' own compressor writes, on every core\n"
                  "(MODCRATE_THREADS sets the count). Each file is decoded again and\n"
                  "compared with its package before it is kept. A package whose compressed\n"
                  "form is not smaller is not written but reported: clients stop a download\n"
                  "at the package's size, so the server must offer the package itself.\n"
                  "The release check of the zip, gzip and umod commands runs first.\n"
                  "Nothing is written unless every package succeeds; an interrupt leaves no\n"
                  "new file.\n"
                  "\n"
                  "Options:\n"
                  "  --format F          F: auto (by package version, the default), uz or uz2\n"
                  "  --signature N       N: 1234 (the games' ucc compress, the default) or 5678\n"
                  "                      (the makers' own files); both load in every client\n"
                  "  --force             replace existing files\n"
                  "  --strict            fail, writing nothing, when the release check finds\n"
                  "                      an error or a package is not worth compressing\n"
                  "  --progress          draw the progress line even when standard error is\n"
                  "                      not a terminal\n",
                  RunRedirect}};

}  // namespace
