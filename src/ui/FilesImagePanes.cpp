// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/FilesImagePanes.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/Text.h"
#include "project/McInput.h"
#include "project/McPackageFile.h"
#include "ui/McDialog.h"
#include "ui/UiControls.h"
#include "unreal/UnLevelInfo.h"
#include "unreal/UnTexture.h"
#include "unreal/UnUtils.h"

namespace {

// Shows pictures in three panes: map screenshots, package textures and picture files. Each Refresh
// first checks whether the input's file type has the pane, then decodes a QImage and hands it to
// the pane's TMcImageBox, which is also where the save button fetches it. Clicks and list choices
// draw nothing themselves: they change the shot number or the list's choice and call Populate on
// the window, and the next Refresh reads that state. A package that cannot be opened or read
// leaves its pane empty and disabled.
QToolButton* MakeSaveButton(const QString& objectName, TMcImageBox* image, QWidget* parent) {
    QToolButton* save = MakeToolButton(objectName, "Save as picture file", "Save as picture file", parent);
    // The picture is fetched at the click, so the button saves whatever the box holds by then. The
    // box is captured as a pointer and must exist before the button is made.
    QObject::connect(save, &QToolButton::clicked, parent, [image] { SaveShownPicture(image->GetImage()); });
    return save;
}

}  // namespace

// ---- Shot ----

TMcShotPane::TMcShotPane(TMcDialog& window) : TMcFilesPane(window, "FilesShotTabSheet") {
    auto* layout = PaneLayout(this);
    auto* bar = new QHBoxLayout;
    previous_ = MakeToolButton("ShotPreviousBitBtn", "Previous shot", "Previous shot", this);
    next_ = MakeToolButton("ShotNextBitBtn", "Next shot", "Next shot", this);
    image_ = new TMcImageBox("ShotScrollBox", this);
    save_ = MakeSaveButton("ShotSaveBitBtn", image_, this);
    bar->addWidget(previous_);
    bar->addWidget(next_);
    bar->addStretch(1);
    bar->addWidget(save_);
    layout->addLayout(bar);
    layout->addWidget(image_, 1);
    connect(previous_, &QToolButton::clicked, this, [this] {
        if (shot_ > 0) --shot_;
        window_.Populate();
    });
    connect(next_, &QToolButton::clicked, this, [this] {
        // May step past the last shot; only Refresh knows the count and brings the number back.
        ++shot_;
        window_.Populate();
    });
    Empty();
}

// Also resets the shot number, so it survives a change of input only when the new one has
// screenshots too.
void TMcShotPane::Empty() {
    previous_->setEnabled(false);
    next_->setEnabled(false);
    save_->setEnabled(false);
    image_->SetImage(QImage());
    shot_ = 0;
}

void TMcShotPane::Refresh(const CMcInput& input) {
    if (!input.GetFileType().GetPaneScreenshot()) return Empty();
    try {
        CUnUtils package = OpenPackage(input.GetFile().GetPath());
        const CUnLevelInfo level(package.GetFile(), package.GetNameTable(), package.GetExportTable(),
                                 package.GetImportTable());
        const int count = level.GetScreenshotCount();
        if (count == 0) return Empty();
        // Moving from shot 3 of one map to a map with two screenshots shows shot 1, its last;
        // Previous is then enabled and Next is not.
        if (shot_ > count - 1) shot_ = count - 1;
        save_->setEnabled(true);
        previous_->setEnabled(shot_ > 0);
        next_->setEnabled(shot_ + 1 < count);
        image_->SetImage(TextureImage(level.GetScreenshot(static_cast<std::size_t>(shot_))));
    } catch (...) {
        Empty();
    }
}

// ---- Textures ----

TMcTexturesPane::TMcTexturesPane(TMcDialog& window) : TMcFilesPane(window, "FilesTexturesTabSheet") {
    auto* layout = PaneLayout(this);
    auto* bar = new QHBoxLayout;
    list_ = new QComboBox(this);
    list_->setObjectName("TexturesComboBox");
    list_->setEditable(false);
    // The width follows the fixed minimum of 24 characters, not the longest texture name, so a new
    // package does not change the layout.
    list_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list_->setMinimumContentsLength(24);
    image_ = new TMcImageBox("TexturesScrollBox", this);
    save_ = MakeSaveButton("TexturesSaveBitBtn", image_, this);
    bar->addWidget(list_, 1);
    bar->addWidget(save_);
    layout->addLayout(bar);
    layout->addWidget(image_, 1);
    connect(list_, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!window_.IsRefreshing()) window_.Populate();
    });
    Empty();
}

// The lines stay in the disabled list, and so does the chosen position, which the next package
// with textures takes over.
void TMcTexturesPane::Empty() {
    list_->setEnabled(false);
    save_->setEnabled(false);
    image_->SetImage(QImage());
}

void TMcTexturesPane::Refresh(const CMcInput& input) {
    if (!input.GetFileType().GetPaneTextures()) return Empty();
    // Tells the catch block how far the refresh got: a failure before the list is filled empties
    // the pane, a later one concerns only the chosen texture.
    bool listed = false;
    try {
        CUnUtils package = OpenPackage(input.GetFile().GetPath());
        const unr_actor_tl textures = package.GetActors("Texture");
        if (textures.empty()) return Empty();
        QStringList lines;
        lines.reserve(static_cast<qsizetype>(textures.size()));
        for (const unr_actor_s& texture : textures) lines.push_back(PackageToQ(texture.name));
        list_->setEnabled(true);
        // Must run before the text is read below: it keeps the choice by position, so the current
        // text becomes a name from this package.
        UpdateLines(list_, lines);
        listed = true;
        // A texture that cannot be decoded shows no image and cannot be
        // saved, but the list stays open for choosing another one.
        save_->setEnabled(false);
        image_->SetImage(QImage());
        package.Seek(PackageFromQ(list_->currentText()));
        const CUnTexture texture(package.GetFile(), package.GetNameTable(), package.GetExportTable(),
                                 package.GetImportTable());
        const QImage image = TextureImage(texture);
        save_->setEnabled(!image.isNull());
        image_->SetImage(image);
    } catch (...) {
        if (!listed) Empty();
    }
}

// ---- Picture ----

TMcPicturePane::TMcPicturePane(TMcDialog& window) : TMcFilesPane(window, "FilesPictureTabSheet") {
    auto* layout = PaneLayout(this);
    image_ = new TMcImageBox("PictureScrollBox", this);
    layout->addWidget(image_, 1);
}

void TMcPicturePane::Refresh(const CMcInput& input) {
    if (!input.GetFileType().GetPanePicture()) return image_->SetImage(QImage());
    const std::string ext = StrLowerCopy(input.GetFile().GetExt());
    // The extension was lowered above, so ".JPG" matches as well. An extension outside this list
    // leaves the image null, as does a failed read, and a null image clears the box.
    const char* format = ext == ".bmp"                     ? "bmp"
                         : ext == ".ico"                   ? "ico"
                         : ext == ".jpg" || ext == ".jpeg" ? "jpg"
                                                           : nullptr;
    QImage image;
    if (format) {
        QImageReader reader(PathToQ(input.GetFile().GetPath()), format);
        image = reader.read();
    }
    image_->SetImage(image);
}
