// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The release check as each writer sees the release: the entry name of
// every input under the writer's path mode, the entries the writer adds
// itself (the readme, the TAR's text of the comment, a UMOD's manifests),
// and whether every input ships (UMOD) or the checked ones. The files of a
// redirect folder stand side by side under their own names.
#pragma once

#include "project/ReleaseCheck.h"

class CMcDoc;

enum class EMcReleaseKind { Zip, GZip, Umod, Redirect };

// The options for a release of that kind by the document's settings now.
SMcCheckOptions ReleaseCheckOptions(const CMcDoc& doc, EMcReleaseKind kind);
// base (what is known of the user's games) with the view of a release of
// that kind: its entry names, the entries the writer adds, allInputs.
SMcCheckOptions ReleaseCheckOptions(const CMcDoc& doc, EMcReleaseKind kind, SMcCheckOptions base);
