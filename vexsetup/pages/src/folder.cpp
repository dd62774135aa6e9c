// SPDX-License-Identifier: MIT
// The folder dialog: the drives a user can install to, and a real folder tree.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>

#include "vexsetup/looks.h"
#include "vexsetup/pages.h"

namespace vexsetup {

namespace {

bool Under(const std::string& path, const std::string& root) {
    if (root == "/") return !path.empty() && path.front() == '/';
    return path.compare(0, root.size(), root) == 0 &&
           (path.size() == root.size() || path[root.size()] == '/');
}

} // namespace

std::vector<std::string> InstallDrives(const std::vector<Volume>& volumes) {
    // The system's own file systems hold no programs a user installs.
    static const char* const systemRoots[] = {"/proc", "/sys", "/dev", "/run", "/boot/efi"};
    static const char* const memoryTypes[] = {"tmpfs",    "devtmpfs", "ramfs",
                                              "squashfs", "proc",     "sysfs"};
    std::vector<std::string> drives;
    for (const Volume& v : volumes) {
        if (v.readOnly || v.root.empty() || v.root.front() != '/') continue;
        if (std::any_of(std::begin(systemRoots), std::end(systemRoots),
                        [&](const char* r) { return Under(v.root, r); }))
            continue;
        if (v.root != "/" && std::any_of(std::begin(memoryTypes), std::end(memoryTypes),
                                         [&](const char* t) { return v.fileSystemType == t; }))
            continue;
        if (std::find(drives.begin(), drives.end(), v.root) == drives.end())
            drives.push_back(v.root);
    }
    std::sort(drives.begin(), drives.end()); // "/" first
    return drives;
}

std::vector<Volume> MountedVolumes() {
    std::vector<Volume> volumes;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes())
        if (s.isValid() && s.isReady())
            volumes.push_back(
                {s.rootPath().toStdString(), s.fileSystemType().toStdString(), s.isReadOnly()});
    return volumes;
}

std::string DriveOf(const std::vector<std::string>& drives, const std::string& path) {
    std::string best;
    for (const std::string& d : drives)
        if (Under(path, d) && d.size() > best.size()) best = d;
    return best;
}

TfrmInstallDir::TfrmInstallDir(Pages& pages)
    : SetupPage(pages, "Installation Directory", {520, 400}) {
    setObjectName("frmInstallDir");
    imgVertical = new QLabel(this);
    imgVertical->setScaledContents(true);
    imgVertical->setGeometry(0, 0, 110, 400);
    auto label = [this](const QString& text, int y) {
        auto* l = new QLabel(text, this);
        l->setGeometry(122, y, 386, 18);
    };
    label("Install Directory: ", 12);
    edtInstallDir = new QLineEdit(this);
    edtInstallDir->setObjectName("edtInstallDir");
    edtInstallDir->setGeometry(122, 32, 386, 24);
    label("Install Drive: ", 66);
    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName("DriveComboBox1");
    DriveComboBox1->setGeometry(122, 86, 386, 24);
    label("Choose Directory:", 120);
    folders = new QFileSystemModel(this);
    // Hidden folders too: the default programs folder (~/.local/opt) lies in one.
    folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    folders->setRootPath("/");
    DirectoryListBox1 = new QTreeView(this);
    DirectoryListBox1->setObjectName("DirectoryListBox1");
    DirectoryListBox1->setModel(folders);
    DirectoryListBox1->setHeaderHidden(true);
    for (int column = 1; column < folders->columnCount(); ++column)
        DirectoryListBox1->hideColumn(column);
    DirectoryListBox1->setGeometry(122, 140, 386, 200);
    btnOK = new AquaButton("OK", this);
    btnOK->setObjectName("btnOK");
    btnOK->setGeometry(270, 354, 114, 32);
    btnOK->setDefault(true);
    btnCancel = new AquaButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setGeometry(394, 354, 114, 32);

    const std::vector<std::string> drives = InstallDrives(MountedVolumes());
    for (const std::string& d : drives) DriveComboBox1->addItem(QString::fromStdString(d));

    connect(DriveComboBox1, &QComboBox::activated, this, [this] { DriveComboBox1Change(); });
    connect(DirectoryListBox1, &QTreeView::clicked, this,
            [this](const QModelIndex& i) { DirectoryListBox1Click(i); });
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { DirectoryListBox1Change(); });
    // A loaded folder is sorted a moment later, which moves the rows again: scroll once it settles.
    auto* settle = new QTimer(this);
    settle->setSingleShot(true);
    settle->setInterval(100);
    connect(settle, &QTimer::timeout, this, [this] {
        if (followCurrent_)
            DirectoryListBox1->scrollTo(DirectoryListBox1->currentIndex(),
                                        QAbstractItemView::PositionAtCenter);
    });
    connect(folders, &QFileSystemModel::directoryLoaded, settle, qOverload<>(&QTimer::start));
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

QString TfrmInstallDir::currentFolder() const {
    QModelIndex current = DirectoryListBox1->currentIndex();
    if (current.isValid()) return folders->filePath(current);
    return folders->filePath(DirectoryListBox1->rootIndex());
}

void TfrmInstallDir::openFolder(const QString& path) {
    // The nearest folder that exists: the proposed one may not have been made yet.
    QString folder = QDir::cleanPath(path);
    while (!QFileInfo(folder).isDir() && folder != "/" && !folder.isEmpty())
        folder = QFileInfo(folder).path();
    QModelIndex index = folders->index(folder);
    if (!index.isValid()) return;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        DirectoryListBox1->expand(parent);
    DirectoryListBox1->setCurrentIndex(index);
    DirectoryListBox1->expand(index);
    followCurrent_ = true;
    DirectoryListBox1->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TfrmInstallDir::showEvent(QShowEvent* event) {
    SetupPage::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TfrmInstallDir::FormShow() {
    imgVertical->setPixmap(pages_.frmCustom->imgVerticalReg);
    const std::string programFiles = pages_.setup.state.ProgramFilesDir;
    // "Drive C": the drive that holds the programs folder.
    std::vector<std::string> drives;
    for (int i = 0; i < DriveComboBox1->count(); ++i)
        drives.push_back(DriveComboBox1->itemText(i).toStdString());
    const int drive =
        DriveComboBox1->findText(QString::fromStdString(DriveOf(drives, programFiles)));
    DriveComboBox1->setCurrentIndex(std::max(drive, 0));
    DriveComboBox1Change();
    QCoreApplication::processEvents();
    openFolder(QString::fromStdString(programFiles));
    edtInstallDir->setText(QString::fromStdString(InstallFolderIn(programFiles)));
}

void TfrmInstallDir::DriveComboBox1Change() {
    const QString root = DriveComboBox1->currentText();
    if (root.isEmpty()) return;
    followCurrent_ = false;
    DirectoryListBox1->setRootIndex(folders->index(root));
    DirectoryListBox1->setCurrentIndex(QModelIndex());
    DirectoryListBox1Change();
}

void TfrmInstallDir::DirectoryListBox1Click(const QModelIndex& index) {
    if (!index.isValid()) return;
    followCurrent_ = false;
    DirectoryListBox1->setCurrentIndex(index);
    DirectoryListBox1->expand(index);
}

void TfrmInstallDir::DirectoryListBox1Change() {
    const QString folder = currentFolder();
    if (!folder.isEmpty())
        edtInstallDir->setText(QString::fromStdString(InstallFolderIn(folder.toStdString())));
}

void TfrmInstallDir::btnOKClick() {
    pages_.setup.state.ChosenDir = edtInstallDir->text().toStdString();
    done(ResultOk);
}

} // namespace vexsetup
