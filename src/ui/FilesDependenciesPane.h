// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// "Dependencies": the packages the chosen input imports, each with where it
// comes from (in the release, the game's own, found but not in the release,
// missing), and what the release check finds about the input.
#pragma once

#include "ui/FilesPane.h"

class QListWidget;
class QTreeWidget;

class TMcDependenciesPane : public TMcFilesPane {
    Q_OBJECT
public:
    explicit TMcDependenciesPane(TMcDialog& window);
    void Refresh(const CMcInput& input) override;

private:
    QTreeWidget* imports_;
    QListWidget* findings_;
};
