// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The UMOD release job: an installer package for Unreal Tournament (.umod)
// or Unreal Tournament 2003 (.ut2mod) holding System\Manifest.ini,
// System\Manifest.int, every input of the project and the readme, written
// as is, gzip-compressed or inside a ZIP archive ("UmodArchive" 2, 1, 0).
// Names inside the package, and the Src= and Master= values of
// Manifest.ini, separate folders with backslashes, as the games' installer
// expects; none begins with one.
//
// The game is Unreal Tournament 2003 when the map input's extension is
// ".ut2" (ignoring case), Unreal Tournament otherwise.
#pragma once

#include <optional>
#include <string>

#include "packaging/ReleaseJob.h"

class CMcDoc;
class CMcInput;

// Fills in empty UMOD settings from the map (product name from the level
// title or the map's base name, version 100, setup and auto-play window
// titles from the product name). Leaves the modified flag as it was.
void SetUmodDefaults(CMcDoc& doc);

bool IsUt2003Project(const CMcDoc& doc);

// The name of an input inside the package: target directory, '\', file
// name; an empty target directory gives the file name alone.
std::string UmodPackageName(const CMcInput& input);
// The name of the readme inside the package.
std::string UmodReadmeName(const CMcDoc& doc, const std::optional<std::string>& readmeFileName);
// The package's own file name for an archive file name: a trailing
// ".umod.zip" or ".umod.gz" becomes ".umod", ".ut2mod.zip" or ".ut2mod.gz"
// becomes ".ut2mod" (case-sensitive); anything else stays.
std::string UmodArchiveName(const std::string& archiveNameExt);

// The texts of System/Manifest.int and System/Manifest.ini (CR LF lines).
// Manifest.ini states its own length, found by building it until the
// length it states is the length it has.
std::string MakeManifestInt(const CMcDoc& doc);
std::string MakeManifestIni(const CMcDoc& doc, const std::string& manifestInt);

// The job; see ReleaseJob.h for the outcome.
SMcReleaseResult WriteUmod(CMcDoc& doc);
