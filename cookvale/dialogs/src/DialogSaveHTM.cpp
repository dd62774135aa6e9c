// SPDX-License-Identifier: MIT
#include "dialogs/DialogSaveHTM.h"

#include "dialogparts.h"
#include "dialogs/filechoice.h"
#include "interchange/html.h"
#include "store/Databaserecipes.h"
#include "ui/uiservices.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>

#include <exception>

namespace cookvale {

namespace {

// The template folder sits under programFolder_. Only readable "*.rht" files in it are listed.
constexpr const char* kTemplateFolder = "SaveHTML Templates";
// The preview folder and file are also joined onto programFolder_ by previewFile(). runPreview
// creates the folder when it is missing.
constexpr const char* kPreviewFolder = "TEMP.%%%";
constexpr const char* kPreviewFile = "abfws3244.htm";

} // namespace

// Only the program folder is stored here. FileListBox1 is still null, so FormCreate does not fill
// the list.
TDialogSaveHTM::TDialogSaveHTM(DialogContext& context, QWidget* owner)
    : TFormTemplateDialog(context.images, owner), context_(context) {
    setObjectName("DialogSaveHTM");
    setTitle("Save Recipe (Export to HTM) Dialog");
    resize(760, 540);
    setResizable(true);
    FormCreate(QCoreApplication::applicationDirPath());
}

// build runs before every showing, so the widgets exist by the time showEvent uses them.
void TDialogSaveHTM::setVisible(bool visible) {
    if (visible) build();
    TFormTemplateDialog::setVisible(visible);
}

// The non-null FileListBox1 marks a finished build, which makes repeated calls do nothing. The
// click handlers also call build before they touch the widgets.
void TDialogSaveHTM::build() {
    // Made at the first opening, not with the dialog at start-up.
    if (FileListBox1) return;
    QWidget* area = clientArea();
    editFileName = new QLineEdit(area);
    editFileName->setObjectName("editFileName");
    editFileName->setReadOnly(true);
    editFileName->setText(kPlaceholder);
    btnFileChoose = new QPushButton("...", area);
    btnFileChoose->setObjectName("btnFileChoose");
    btnFileChoose->setFixedWidth(32);
    FileListBox1 = new QListWidget(area);
    FileListBox1->setObjectName("FileListBox1");
    FileListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    CppWebBrowser1 = new QFrame(area);
    CppWebBrowser1->setObjectName("CppWebBrowser1");
    CppWebBrowser1->setAutoFillBackground(true);
    CppWebBrowser1->setPalette(QPalette(Qt::white));
    auto* browserLayout = new QVBoxLayout(CppWebBrowser1);
    browserLayout->setContentsMargins(0, 0, 0, 0);
    btnPrint = new QPushButton(QStringLiteral("Print…"), area);
    btnPrint->setObjectName("btnPrint");
    btnSavePdf = new QPushButton(QStringLiteral("Save as PDF…"), area);
    btnSavePdf->setObjectName("btnSavePdf");

    connect(btnFileChoose, &QPushButton::clicked, this,
            slotGuard([this] { btnFileChooseClick(); }));
    connect(btnPrint, &QPushButton::clicked, this, slotGuard([this] { btnPrintClick(); }));
    connect(btnSavePdf, &QPushButton::clicked, this, slotGuard([this] { btnSavePdfClick(); }));
    connect(FileListBox1, &QListWidget::currentRowChanged, this,
            slotGuard([this] { FileListBox1Change(); }));
    // The browser view keeps the keys it gets; these work wherever the focus is.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { CloseCancel(); });
    auto* print = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    // Print runs only while the button is enabled. A second Ctrl+P during a running print is
    // ignored, because btnPrintClick disables the button.
    connect(print, &QShortcut::activated, this, slotGuard([this] {
                if (btnPrint->isEnabled()) btnPrintClick();
            }));

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(editFileName, 1);
    fileRow->addWidget(btnFileChoose);
    auto* left = new QVBoxLayout;
    left->addWidget(whiteLabel("Choose HTML Template:", area));
    left->addWidget(FileListBox1, 1);
    left->addWidget(btnPrint);
    left->addWidget(btnSavePdf);
    auto* right = new QVBoxLayout;
    right->addWidget(whiteLabel("Saved HTML Preview", area));
    right->addWidget(CppWebBrowser1, 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 3);
    auto* outer = new QVBoxLayout(area);
    outer->setContentsMargins(8, 8, 8, 4);
    outer->addLayout(fileRow);
    outer->addLayout(columns, 1);
    outer->addSpacing(kOkRowHeight);
    BtnCancel->raise();
    BtnOk->raise();
    // Filling happens with the change signal blocked, so no preview renders here. showEvent
    // renders it.
    fillTemplateList();
}

TDialogSaveHTM::~TDialogSaveHTM() = default;

// Called after build, this refreshes the list from the new folder. Called before build, it only
// stores the path.
void TDialogSaveHTM::FormCreate(const QString& programFolder) {
    programFolder_ = programFolder;
    if (FileListBox1) fillTemplateList();
}

void TDialogSaveHTM::fillTemplateList() {
    const QDir folder(QDir(programFolder_).filePath(kTemplateFolder));
    // The blocker stops currentRowChanged while the list is cleared and refilled, so
    // FileListBox1Change cannot render half-built lists.
    const QSignalBlocker block(FileListBox1);
    // A template added or removed since the last opening shows now; the choice stays.
    const QString chosen = FileListBox1->currentItem() ? FileListBox1->currentItem()->text() : "";
    FileListBox1->clear();
    // Names are sorted without regard to case. Each item keeps its full path under Qt::UserRole,
    // which chosenTemplate reads.
    const QStringList names =
        folder.entryList({"*.rht"}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, FileListBox1);
        item->setData(Qt::UserRole, folder.filePath(name));
    }
    // Suppose "a.rht" was chosen: it is selected again if it still exists, otherwise the first row
    // is. An empty folder leaves no current item, and chosenTemplate then returns an empty string.
    const QList<QListWidgetItem*> same = FileListBox1->findItems(chosen, Qt::MatchExactly);
    if (!same.isEmpty())
        FileListBox1->setCurrentItem(same.front());
    else if (FileListBox1->count() > 0)
        FileListBox1->setCurrentRow(0);
}

QString TDialogSaveHTM::recipeName() const {
    db::Cursor& shown = context_.recipes.qryRecipeDescDisplay;
    // A closed or empty display query gives an empty name. That empty name is then passed to
    // proposedFile.
    if (!shown.isOpen() || shown.isEmpty()) return {};
    return QString::fromStdString(shown.value("Recipe Name").asText());
}

QString TDialogSaveHTM::chosenTemplate() const {
    // This returns an empty string before build or when nothing is selected.
    const QListWidgetItem* item = FileListBox1 ? FileListBox1->currentItem() : nullptr;
    return item ? item->data(Qt::UserRole).toString() : QString();
}

QString TDialogSaveHTM::previewFile() const {
    return QDir(QDir(programFolder_).filePath(kPreviewFolder)).filePath(kPreviewFile);
}

void TDialogSaveHTM::showEvent(QShowEvent* e) {
    TFormTemplateDialog::showEvent(e);
    fillTemplateList();
    // The file name goes back to the placeholder at each showing, so a file chosen earlier is not
    // reused.
    editFileName->setText(kPlaceholder);
    // The preview is created before the first render, so runPreview can show the file.
    ensurePreview();
    runPreview();
    // The template is chosen first (the arrow keys show each one); the file-name box only
    // shows what "..." chose.
    FileListBox1->setFocus(Qt::OtherFocusReason);
}

void TDialogSaveHTM::FileListBox1Change() {
    // Selection changes render only while the dialog is visible. showEvent renders explicitly on
    // opening.
    if (isVisible()) runPreview();
}

void TDialogSaveHTM::ensurePreview() {
    // Made at the first show only: loading the browser engine is the slowest thing the
    // program does, and most sessions never open this dialog.
    if (previewTried_) return;
    // The flag is set before the attempt, so a failed creation is not retried on later showings.
    previewTried_ = true;
    QString error;
    preview_ = CreateHtmlPreview(CppWebBrowser1, error);
    if (preview_) {
        CppWebBrowser1->layout()->addWidget(preview_->widget());
        // Load results reach OnPreviewLoaded only when a handler is set.
        preview_->OnLoaded = [this](bool ok) {
            if (OnPreviewLoaded) OnPreviewLoaded(ok);
        };
    } else {
        // When the preview cannot be created, the error text takes the browser's place. Print and
        // PDF are disabled just below.
        previewMissing_ = new QLabel("The preview is not available: " + error, CppWebBrowser1);
        previewMissing_->setObjectName("lblPreviewMissing");
        previewMissing_->setWordWrap(true);
        previewMissing_->setAlignment(Qt::AlignCenter);
        CppWebBrowser1->layout()->addWidget(previewMissing_);
    }
    btnPrint->setEnabled(preview_ != nullptr);
    btnSavePdf->setEnabled(preview_ != nullptr);
}

void TDialogSaveHTM::runPreview() {
    const QString templ = chosenTemplate();
    // The tooltip shows the full path of the chosen template.
    FileListBox1->setToolTip(templ);
    const QString folder = QFileInfo(previewFile()).path();
    // The preview folder is created even when no template is chosen. If that fails, the user is
    // told and nothing renders.
    if (!QDir().mkpath(folder)) {
        tell("Error Creating the Directory:\n" + QDir::toNativeSeparators(folder));
        return;
    }
    if (templ.isEmpty()) return;
    // A template that cannot be read or has no body renders as the error page, and the
    // preview shows that page: the user sees it there.
    RenderRecipeHTML(context_.recipes, templ.toStdString(), previewFile().toStdString());
    // The template's folder is the base URL, so relative links in the rendered page resolve beside
    // the template.
    if (preview_ && QFileInfo::exists(previewFile()))
        preview_->showFile(previewFile(),
                           QUrl::fromLocalFile(QFileInfo(templ).absolutePath() + "/"));
}

void TDialogSaveHTM::tell(const QString& text, ui::Icon icon) {
    context_.services.message(QApplication::applicationDisplayName(), text, ui::Button::Ok, icon);
}

void TDialogSaveHTM::btnFileChooseClick() {
    build();
    // The proposed name is built from the recipe name and the extension. A cancelled dialog
    // returns an empty optional and leaves the box unchanged.
    const auto chosen =
        context_.services.saveFile("Save Recipe (export to HTM) Dialog",
                                   "HTML Formatl (htm) (*.htm)", proposedFile(recipeName(), "htm"));
    if (!chosen) return;
    rememberFileFolder(*chosen);
    editFileName->setText(QDir::toNativeSeparators(*chosen));
}

void TDialogSaveHTM::BtnOkClick() {
    build();
    const QString path = editFileName->text();
    // Any text starting with '[' counts as no file chosen, and that includes the placeholder.
    if (path.startsWith('[')) {
        tell("Please Choose a File Name first");
        editFileName->setFocus();
        return;
    }
    // Only the parent folder is checked. A missing folder keeps the dialog open with focus on the
    // file box.
    if (!QFileInfo(path).absoluteDir().exists()) {
        tell("Invalid Path:" + path);
        editFileName->setFocus();
        return;
    }
    const QString templ = chosenTemplate();
    if (templ.isEmpty()) {
        tell("Invalid Template File");
        return;
    }
    // A file that cannot be written is said so: closing as if it had been saved would lose
    // the user's page without a word.
    if (!RenderRecipeHTML(context_.recipes, templ.toStdString(), path.toStdString())) {
        tell("Can't write the file: " + path, ui::Icon::Error);
        return;
    }
    CloseOk();
}

void TDialogSaveHTM::btnSavePdfClick() {
    build();
    if (!preview_) return;
    const auto chosen = context_.services.saveFile("Save Recipe as PDF", "PDF Document (*.pdf)",
                                                   proposedFile(recipeName(), "pdf"));
    if (!chosen) return;
    rememberFileFolder(*chosen);
    const QString path = *chosen;
    // path is captured by value, so the callback has its own copy whenever it runs. Only failure
    // is reported.
    preview_->saveAsPdf(path, [this, path](bool ok) {
        if (!ok) tell("Can't write the file: " + QDir::toNativeSeparators(path), ui::Icon::Error);
    });
}

void TDialogSaveHTM::btnPrintClick() {
    build();
    if (!preview_) return;
    // The first callback shows the print dialog modally and proceeds only on Ok. The second
    // callback re-enables the button when printing ends. If printing never starts, the button
    // stays enabled.
    const bool started = preview_->print(
        [this](QDialog& d) { return context_.services.showModal(d) == ui::ModalResult::Ok; },
        [this](bool ok) {
            btnPrint->setEnabled(true);
            if (!ok) tell("The recipe could not be printed", ui::Icon::Error);
        });
    // One print at a time: the button comes back when the printer is done.
    if (started) btnPrint->setEnabled(false);
}

} // namespace cookvale
