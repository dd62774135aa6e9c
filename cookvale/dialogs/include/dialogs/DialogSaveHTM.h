// SPDX-License-Identifier: MIT
#pragma once

#include "dialogs/DialogSet.h"
#include "dialogs/HtmlPreview.h"
#include "dialogs/Templatedialog.h"
#include "ui/uiservices.h"

#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace cookvale {

// Renders the displayed recipe through a template of "SaveHTML Templates": a browser preview
// of the chosen template, then the file the user chooses on OK; beside them printing and PDF.
class TDialogSaveHTM : public TFormTemplateDialog {
    Q_OBJECT
public:
    TDialogSaveHTM(DialogContext& context, QWidget* owner = nullptr);
    ~TDialogSaveHTM() override;

    // The controls exist from the first opening (or the first command) on.
    void setVisible(bool visible) override;

    static constexpr const char* kPlaceholder =
        "[Click button on the right side to choose a filename for saving]";

    // Points the template list at "SaveHTML Templates" of the folder and selects its first
    // file; the preview goes to its TEMP.%%% folder. The program's own folder at creation;
    // the folder is read when the list is made and at each call after that.
    void FormCreate(const QString& programFolder);

    void FileListBox1Change();
    void btnFileChooseClick();
    void BtnOkClick() override;
    void btnPrintClick();
    void btnSavePdfClick();

    // The chosen template's path; empty when the list has none.
    QString chosenTemplate() const;
    QString previewFile() const;
    // The preview's browser view, made at the first show; nullptr before, or when the engine
    // module could not be loaded (the dialog then says so where the preview would be).
    HtmlPreview* preview() const { return preview_.get(); }
    // Runs each time the preview has loaded a page.
    std::function<void(bool ok)> OnPreviewLoaded;

    QLineEdit* editFileName = nullptr;
    QPushButton* btnFileChoose = nullptr;
    QListWidget* FileListBox1 = nullptr;
    QWidget* CppWebBrowser1 = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnSavePdf = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void build();
    void fillTemplateList();
    QString recipeName() const; // of the recipe the main window shows
    void runPreview();
    void ensurePreview();
    void tell(const QString& text, ui::Icon icon = ui::Icon::Warning);

    DialogContext& context_;
    QString programFolder_;
    std::unique_ptr<HtmlPreview> preview_;
    QLabel* previewMissing_ = nullptr;
    bool previewTried_ = false;
};

} // namespace cookvale
