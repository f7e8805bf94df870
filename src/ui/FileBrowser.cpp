// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ui/FileBrowser.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>

#include "platform/WineRegistry.h"

std::vector<SMcDrive> ListDrives() {
    std::vector<SMcDrive> drives;
    drives.push_back({"/", "/"});
    const QString home = QDir::homePath();
    if (home != "/") drives.push_back({"~ (" + home + ")", home});
    const std::string prefix = CWineRegistry().GetPrefix();
    if (prefix.empty()) return drives;
    const QDir dosdevices(QString::fromStdString(prefix) + "/dosdevices");
    const QStringList letters =
        dosdevices.entryList(QStringList{"?:"}, QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& letter : letters) {
        const QFileInfo info(dosdevices.filePath(letter));
        const QString target = info.canonicalFilePath();
        if (target.isEmpty() || !QFileInfo(target).isDir()) continue;
        drives.push_back({letter.toLower() + " (" + target + ")", target});
    }
    return drives;
}

bool MatchesMask(const QString& name, const QString& mask) {
    const QStringList patterns = mask.split(QRegularExpression("[;,]"), Qt::SkipEmptyParts);
    bool any = false;
    for (QString pattern : patterns) {
        pattern = pattern.trimmed();
        if (pattern.isEmpty()) continue;
        any = true;
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(name).hasMatch()) return true;
    }
    return !any;
}

TMcDriveComboBox::TMcDriveComboBox(const QString& objectName, QWidget* parent) : QComboBox(parent) {
    setObjectName(objectName);
    for (const SMcDrive& drive : ListDrives()) addItem(drive.caption, drive.path);
    connect(this, &QComboBox::activated, this, [this](int) { emit driveChosen(DrivePath()); });
}

void TMcDriveComboBox::ShowDriveOf(const QString& path) {
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < count(); ++i) {
        const QString drive = itemData(i).toString();
        const bool inside = path == drive || drive == "/" || path.startsWith(drive + "/");
        if (inside && drive.size() > bestLength) {
            best = i;
            bestLength = drive.size();
        }
    }
    const QSignalBlocker block(this);
    setCurrentIndex(best);
}

QString TMcDriveComboBox::DrivePath() const {
    return currentData().toString();
}

TMcDirectoryListBox::TMcDirectoryListBox(const QString& objectName, QWidget* parent) : QListWidget(parent) {
    setObjectName(objectName);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { emit directoryChosen(item->data(Qt::UserRole).toString()); });
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { SetDirectory(item->data(Qt::UserRole).toString()); });
}

void TMcDirectoryListBox::SetDirectory(const QString& path) {
    QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (!QFileInfo(clean).isDir()) clean = "/";
    directory_ = clean;
    Fill();
    emit directoryChanged(directory_);
}

QString TMcDirectoryListBox::ChosenPath() const {
    const QListWidgetItem* item = currentItem();
    return item ? item->data(Qt::UserRole).toString() : directory_;
}

void TMcDirectoryListBox::Fill() {
    const QSignalBlocker block(this);
    clear();
    QStringList parts = directory_.split('/', Qt::SkipEmptyParts);
    auto add = [this](const QString& caption, const QString& path, int level) {
        auto* item = new QListWidgetItem(QString(level * 2, ' ') + caption);
        item->setData(Qt::UserRole, path);
        item->setToolTip(path);
        addItem(item);
        return item;
    };
    QListWidgetItem* current = add("/", "/", 0);
    QString path;
    int level = 0;
    for (const QString& part : parts) {
        path += "/" + part;
        current = add(part, path, ++level);
    }
    QFont bold = current->font();
    bold.setBold(true);
    current->setFont(bold);
    const QDir dir(directory_);
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        add(sub, QDir::cleanPath(dir.filePath(sub)), level + 1);
    setCurrentItem(current);
}

TMcFileListBox::TMcFileListBox(const QString& objectName, bool multiSelect, QWidget* parent)
    : QListWidget(parent) {
    setObjectName(objectName);
    setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // Names that differ at the end (CTF-Face.unr, CTF-Face][.unr, a .umod
    // beside a .zip) stay apart: the list is wide enough for a usual name,
    // and a longer one loses its middle, not its end.
    setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 26);
    setTextElideMode(Qt::ElideMiddle);
}

void TMcFileListBox::SetDirectory(const QString& path) {
    directory_ = path;
    Update();
}

void TMcFileListBox::SetMask(const QString& mask) {
    mask_ = mask;
    Update();
}

void TMcFileListBox::Update() {
    {
        const QSignalBlocker block(this);
        clear();
        if (!directory_.isEmpty()) {
            const QDir dir(directory_);
            for (const QString& name :
                 dir.entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase))
                if (MatchesMask(name, mask_)) addItem(name);
        }
        setCurrentRow(-1);
    }
    emit listChanged();
}

QStringList TMcFileListBox::ChosenNames() const {
    QStringList names;
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected()) names << item(i)->text();
    return names;
}

QString TMcFileListBox::PathOf(const QString& name) const {
    return directory_ == "/" ? "/" + name : directory_ + "/" + name;
}

void ConnectBrowser(TMcDriveComboBox* drives, TMcDirectoryListBox* directories, TMcFileListBox* files,
                    const QString& start) {
    QObject::connect(drives, &TMcDriveComboBox::driveChosen, directories, &TMcDirectoryListBox::SetDirectory);
    QObject::connect(directories, &TMcDirectoryListBox::directoryChanged, drives,
                     &TMcDriveComboBox::ShowDriveOf);
    if (files)
        QObject::connect(directories, &TMcDirectoryListBox::directoryChanged, files,
                         &TMcFileListBox::SetDirectory);
    directories->SetDirectory(start);
}
