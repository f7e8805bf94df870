// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The picture panes of the Files page: the map's screenshots, the textures
// of a package, and a picture file.
#pragma once

#include "ui/FilesPane.h"

class QComboBox;
class QToolButton;

// "Shot": the map's screenshots one at a time, with Previous / Next.
class TMcShotPane : public TMcFilesPane {
    Q_OBJECT
public:
    explicit TMcShotPane(TMcDialog& window);
    void Refresh(const CMcInput& input) override;
    // The number of the screenshot shown, from 0; kept across inputs.
    int GetShotNumber() const { return shot_; }

private:
    void Empty();
    int shot_ = 0;
    TMcImageBox* image_;
    QToolButton* previous_;
    QToolButton* next_;
    QToolButton* save_;
};

// "Textures": the package's Texture objects and the chosen one decoded.
class TMcTexturesPane : public TMcFilesPane {
    Q_OBJECT
public:
    explicit TMcTexturesPane(TMcDialog& window);
    void Refresh(const CMcInput& input) override;

private:
    void Empty();
    QComboBox* list_;
    TMcImageBox* image_;
    QToolButton* save_;
};

// "Picture": a .bmp, .ico, .jpg or .jpeg file.
class TMcPicturePane : public TMcFilesPane {
    Q_OBJECT
public:
    explicit TMcPicturePane(TMcDialog& window);
    void Refresh(const CMcInput& input) override;

private:
    TMcImageBox* image_;
};
