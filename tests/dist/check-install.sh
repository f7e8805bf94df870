#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Modcrate developers
# check-install.sh BUILD_DIR WITH_GUI WITH_MAN
# Installs BUILD_DIR into a temporary prefix and checks the tree: exactly the
# expected files, each in the install component of its Debian package, valid
# desktop entry, metainfo and file type, matching names between them, PNG
# icon sizes, manual pages, bash completion, and installed programs that find
# the default project from any folder, modcrate-cli with only its own
# package's files.
set -euo pipefail
build=$1 with_gui=$2 with_man=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
need() {
    command -v "$1" >/dev/null || {
        echo "$1 is missing: install $2 (tools/dev.sh deps)" >&2
        exit 1
    }
}
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
need update-mime-database shared-mime-info

cmake --install "$build" --prefix "$prefix" >/dev/null

id=org.modcrate.modcrate
# The Debian package modcrate-cli: the command line and the data both
# programs read.
expected_cli=(
    bin/modcrate-cli
    share/modcrate/modcrate.mcp
    share/modcrate/stock/unreal.txt
    share/modcrate/stock/ut2003.txt
    share/modcrate/stock/ut2004.tsv
    share/modcrate/stock/ut2004.txt
    share/modcrate/stock/ut99.tsv
    share/modcrate/stock/ut99.txt
    share/bash-completion/completions/modcrate-cli
    share/doc/modcrate-cli/copyright
    share/doc/modcrate-cli/changelog.gz
)
[ "$with_man" = 1 ] && expected_cli+=(share/man/man1/modcrate-cli.1.gz)
# The Debian package modcrate: the window.
expected_gui=()
if [ "$with_gui" = 1 ]; then
    expected_gui=(
        bin/modcrate
        "share/applications/$id.desktop"
        "share/metainfo/$id.metainfo.xml"
        share/mime/packages/modcrate.xml
        "share/icons/hicolor/scalable/apps/$id.svg"
        "share/icons/hicolor/48x48/apps/$id.png"
        "share/icons/hicolor/256x256/apps/$id.png"
        share/doc/modcrate/copyright
        share/doc/modcrate/changelog.gz
    )
    [ "$with_man" = 1 ] && expected_gui+=(share/man/man1/modcrate.1.gz)
fi
files() { (cd "$1" && find . -type f -printf '%P\n' | sort); }

# The tree holds the expected files and nothing else.
diff <(printf '%s\n' "${expected_cli[@]}" "${expected_gui[@]}" | sort) <(files "$prefix") ||
    fail "the installed files differ from the expected ones (< expected, > installed)"

# Each package's files, installed on their own: modcrate-cli is the install
# components cli and Unspecified (data/ names none), modcrate is gui.
install_components() {
    local to=$1 component
    shift
    for component in "$@"; do
        cmake --install "$build" --component "$component" --prefix "$to" >/dev/null
    done
    mkdir -p "$to"
}
install_components "$work/cli" cli Unspecified
diff <(printf '%s\n' "${expected_cli[@]}" | sort) <(files "$work/cli") ||
    fail "the files of modcrate-cli differ from the expected ones (< expected, > installed)"
if [ "$with_gui" = 1 ]; then
    install_components "$work/gui" gui
    diff <(printf '%s\n' "${expected_gui[@]}" | sort) <(files "$work/gui") ||
        fail "the files of modcrate differ from the expected ones (< expected, > installed)"
    cmp -s "$prefix/share/doc/modcrate/copyright" "$prefix/share/doc/modcrate-cli/copyright" ||
        fail "the two packages' copyright files differ"
fi

# The desktop files come with the window.
if [ "$with_gui" = 1 ]; then
    desktop=$prefix/share/applications/$id.desktop
    metainfo=$prefix/share/metainfo/$id.metainfo.xml
    desktop-file-validate --no-hints "$desktop" || fail "desktop-file-validate rejects $id.desktop"
    appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 || {
        cat "$work/appstream.log" >&2
        fail "appstreamcli rejects $id.metainfo.xml"
    }

    # The desktop entry opens the type that the mime package defines, names an
    # installed icon, and is the one the metainfo launches.
    key() { sed -n "s/^$1=//p" "$desktop"; }
    [ "$(key Exec)" = "modcrate %f" ] || fail "Exec is '$(key Exec)'"
    [ "$(key Icon)" = "$id" ] || fail "Icon is '$(key Icon)', the installed icons are named $id"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
        fail "the metainfo does not launch $id.desktop"
    update-mime-database "$prefix/share/mime" >"$work/mime.log" 2>&1 || {
        cat "$work/mime.log" >&2
        fail "update-mime-database rejects the mime package"
    }
    mime_type=application/x-modcrate-project
    [ "$(key MimeType)" = "$mime_type;" ] || fail "MimeType is '$(key MimeType)'"
    [ -f "$prefix/share/mime/$mime_type.xml" ] || fail "the mime database has no $mime_type"
    grep -qx "[0-9]*:$mime_type:\*\.mcp" "$prefix/share/mime/globs2" || fail "*.mcp is not $mime_type in globs2"

    # PNG width and height are the big-endian words at bytes 16 and 20.
    for size in 48 256; do
        png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
        dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
        [ "$dims" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $dims"
    done
fi

if [ "$with_man" = 1 ]; then
    for program in modcrate-cli $([ "$with_gui" = 1 ] && echo modcrate); do
        page=$prefix/share/man/man1/$program.1.gz
        zcat "$page" | grep '^\.SH SYNOPSIS' >/dev/null || fail "$program.1 has no synopsis"
        zcat "$page" | grep '^\.SH "SEE ALSO"' >/dev/null || fail "$program.1 lost its extra sections"
    done
    # The page holds every command's own help, examples and the environment.
    cli_page=$(zcat "$prefix/share/man/man1/modcrate-cli.1.gz")
    for section in COMMANDS EXAMPLES ENVIRONMENT; do
        grep -q "^\.SH $section" <<<"$cli_page" || fail "modcrate-cli.1 has no $section section"
    done
    for command in $("$prefix/bin/modcrate-cli" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z0-9-]*\) .*/\1/p'); do
        grep -q "^\.SS \"$command " <<<"$cli_page" || fail "modcrate-cli.1 lacks the command $command"
    done
    # A command's options, and the threads' variable of the environment.
    grep -q '^  \\-\\-signature N .*1234' <<<"$cli_page" || fail "modcrate-cli.1 lacks the options of redirect"
    grep -q 'MODCRATE_THREADS' <<<"$cli_page" || fail "modcrate-cli.1 does not name MODCRATE_THREADS"
fi

# The command line runs where no window system is installed: Qt's image I/O
# (libQt6Gui) yes, Qt Widgets no.
if command -v readelf >/dev/null; then
    needed=$(readelf -d "$work/cli/bin/modcrate-cli" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    grep -q '^libQt6Core' <<<"$needed" || fail "modcrate-cli does not link Qt Core: $needed"
    if grep -q '^libQt6Widgets' <<<"$needed"; then
        fail "modcrate-cli links Qt Widgets, which the package modcrate-cli does without"
    fi
else
    echo "readelf is missing: the libraries of modcrate-cli not checked (binutils)"
fi

# The installed programs work from another folder and find the default
# project in ../share/modcrate: modcrate-cli with only its package's files.
cli=$work/cli/bin/modcrate-cli
mkdir "$work/elsewhere"
cd "$work/elsewhere"
version=$("$cli" --version) || fail "modcrate-cli --version failed"
[[ $version =~ ^modcrate-cli\ [0-9]+\.[0-9]+ ]] || fail "modcrate-cli --version printed '$version'"
# One version everywhere: the programs, the newest release of the metainfo and
# of the Debian changelog.
version=${version#modcrate-cli }
if [ "$with_gui" = 1 ]; then
    release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n1 | cut -d'"' -f2)
    [ "$release" = "$version" ] || fail "the metainfo's newest release is '$release', the program is $version"
    grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo names no MIT licence"
fi
changelog=$(zcat "$prefix/share/doc/modcrate-cli/changelog.gz" | head -n1)
[[ $changelog == "modcrate ($version) "* ]] || fail "the Debian changelog starts with '$changelog'"
grep -q '^License: Expat$' "$prefix/share/doc/modcrate-cli/copyright" || fail "the copyright file names no Expat (MIT) licence"
created=$("$cli" new p.mcp) || fail "modcrate-cli new failed"
[[ $created =~ \(([1-9][0-9]*)\ file\ types ]] || fail "the installed modcrate-cli did not find the default project: '$created'"
if [ "$with_gui" = 1 ]; then
    gui_version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/modcrate" --version) || fail "modcrate --version failed"
    [ "$gui_version" = "modcrate $version" ] || fail "modcrate --version printed '$gui_version', modcrate-cli $version"
fi

# Bash completion, run as bash would: commands from --help, then per-command
# arguments and options.
if [ -f /usr/share/bash-completion/bash_completion ]; then
    touch a.mcp b.zip c.txt
    mkdir sub
    completions=$(
        COMPLETION=$prefix/share/bash-completion/completions/modcrate-cli CLI=$cli bash --norc -c '
        source /usr/share/bash-completion/bash_completion
        source "$COMPLETION"
        complete_line() {
            COMP_LINE=$1 COMP_POINT=${#1}
            read -ra COMP_WORDS <<<"$1"
            [[ $1 == *" " ]] && COMP_WORDS+=("")
            COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
            COMPREPLY=()
            _modcrate_cli
            printf "%s|%s\n" "${1#"$CLI" }" "$(printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd" ")"
        }
        for line in "z" "zip " "zip a.mcp " "zip a.mcp b.zip --f" "paths a.mcp " "paths a.mcp add " \
                    "textures c.txt --out " "textures c.txt --format " "info " "show a.mcp " \
                    "--verbose z" "--verbose zip a.mcp " "help z" "help zip " "get a.mcp Zip" \
                    "set a.mcp ZipSettings.P" "set a.mcp ZipSettings.PathMode=" "set a.mcp --new GZ" \
                    "redirect a.mcp sub --format " "redirect a.mcp sub --signature " "redirect a.mcp sub --p" \
                    "-q z" "--no-progress zip a.mcp " "zip a.mcp b.zip --no"; do
            complete_line "$CLI $line"
        done')
    expected_completions='z|zip
zip |a.mcp p.mcp sub
zip a.mcp |b.zip sub
zip a.mcp b.zip --f|--force
paths a.mcp |add remove select unselect
paths a.mcp add |sub
textures c.txt --out |sub
textures c.txt --format |bmp jpg png
info |a.mcp b.zip c.txt p.mcp sub
show a.mcp |
--verbose z|zip
--verbose zip a.mcp |b.zip sub
help z|zip
help zip |
get a.mcp Zip|ZipSettings.Comment ZipSettings.CompressMode ZipSettings.PathMode
set a.mcp ZipSettings.P|ZipSettings.PathMode=
set a.mcp ZipSettings.PathMode=|
set a.mcp --new GZ|GZipSettings.Comment= GZipSettings.CompressMode= GZipSettings.PathMode=
redirect a.mcp sub --format |auto uz uz2
redirect a.mcp sub --signature |1234 5678
redirect a.mcp sub --p|--progress --prune
-q z|zip
--no-progress zip a.mcp |b.zip sub
zip a.mcp b.zip --no|--no-progress'
    diff <(echo "$expected_completions") <(echo "$completions") ||
        fail "bash completion offers other words (< expected, > offered)"
else
    echo "bash-completion is not installed: completion not checked"
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "installed tree OK"
