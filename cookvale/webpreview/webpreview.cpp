// SPDX-License-Identifier: MIT
// The HTML preview on Qt WebEngine: local pages only, no script, PDF and printing.
#include "webpreview.h"

#include "paper.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

// Exported by the engine's core library; the public wrapper of it lives in the Quick library,
// which this module does not otherwise need.
namespace QtWebEngineCore {
Q_DECL_IMPORT void initialize();
}

namespace {

// Linked into a program, the engine sets itself up (a shared OpenGL context) as the
// application object is made. Loaded afterwards, as this module is, it must be asked to, or it
// fails on first use.
void initializeEngine() {
    if (!QOpenGLContext::globalShareContext()) QtWebEngineCore::initialize();
}

// Chromium will not start its sandbox for root (a container, a CI machine); the preview shows
// only our own local pages with scripts off, so there it runs without one. Set before the
// engine starts, which reads it once.
void allowRootWithoutSandbox() {
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// Only local content: a recipe page must never reach the network, whatever a template or a
// recipe's text links to.
class LocalOnly : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != "file" && scheme != "data" && scheme != "qrc" && scheme != "blob")
            info.block(true);
    }
};

// The page stays the recipe: clicking a link in it goes nowhere.
class PreviewPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (type == NavigationTypeLinkClicked) return false;
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }
};

// A private profile (nothing stored on disk) with the local-only rule, and pages that run no
// script: recipe text is escaped by the renderer, and templates are documents, not programs.
QWebEngineProfile* newProfile(QObject* parent) {
    auto* profile = new QWebEngineProfile(parent);
    profile->setUrlRequestInterceptor(new LocalOnly(profile));
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    QWebEngineSettings* s = profile->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    return profile;
}

constexpr double kMarginMm = 15;

QPageLayout pageLayout() {
    return QPageLayout(QPageSize(cookvale::webpreview::LocalPaper()), QPageLayout::Portrait,
                       QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                       QPageLayout::Millimeter);
}

// The paper and orientation the user chose in the print dialog, with the recipe's margins.
QPageLayout printerLayout(const QPrinter& printer) {
    const QPageLayout chosen = printer.pageLayout();
    return QPageLayout(chosen.pageSize(), chosen.orientation(),
                       QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                       QPageLayout::Millimeter);
}

// The arguments of the print spooler's command for the printer's choices.
QStringList spoolArguments(const QPrinter& printer, const QString& file) {
    QStringList args;
    if (!printer.printerName().isEmpty()) args << "-d" << printer.printerName();
    if (printer.copyCount() > 1) args << "-n" << QString::number(printer.copyCount());
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0)
        args << "-P" << QStringLiteral("%1-%2").arg(printer.fromPage()).arg(printer.toPage());
    if (!printer.docName().isEmpty()) args << "-t" << printer.docName();
    args << "--" << file;
    return args;
}

// The file's text; a page too large for the engine's in-memory load is shown from the file.
void showLocalFile(QWebEnginePage& page, const QString& path, const QUrl& base) {
    QFile f(path);
    constexpr qint64 kInMemoryLimit = 1500 * 1024;
    if (f.open(QIODevice::ReadOnly) && f.size() < kInMemoryLimit)
        page.setHtml(QString::fromUtf8(f.readAll()), base);
    else
        page.load(QUrl::fromLocalFile(path));
}

// Replaces the file only with the complete new content.
bool writeWhole(const QString& file, const QByteArray& data) {
    if (data.isEmpty()) return false;
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(data) == data.size() && out.commit();
}

class WebPreview : public cookvale::HtmlPreview {
public:
    explicit WebPreview(QWidget* parent) {
        allowRootWithoutSandbox();
        initializeEngine();
        profile_ = newProfile(nullptr);
        view_ = new QWebEngineView(parent);
        view_->setObjectName("CppWebBrowser1View");
        view_->setPage(new PreviewPage(profile_, view_));
        view_->setContextMenuPolicy(Qt::NoContextMenu);
        QObject::connect(view_, &QWebEngineView::loadFinished, view_, [this](bool ok) {
            if (OnLoaded) OnLoaded(ok);
        });
        QObject::connect(view_, &QWebEngineView::printFinished, view_, [this](bool ok) {
            printer_.reset();
            if (auto done = std::exchange(printDone_, {})) done(ok);
        });
    }
    ~WebPreview() override {
        // The page goes before its profile, or the engine complains and may crash at exit.
        delete view_;
        delete profile_;
    }

    QWidget* widget() override { return view_; }

    void showFile(const QString& path, const QUrl& base) override {
        showLocalFile(*view_->page(), path, base);
    }

    void pageText(std::function<void(const QString&)> reply) override {
        view_->page()->toPlainText(
            [reply = std::move(reply)](const QString& text) { reply(text); });
    }

    void saveAsPdf(const QString& file, std::function<void(bool)> done) override {
        view_->page()->printToPdf(
            [file, done = std::move(done)](const QByteArray& pdf) { done(writeWhole(file, pdf)); },
            pageLayout());
    }

    bool print(const std::function<bool(QDialog&)>& showDialog,
               std::function<void(bool)> done) override {
        if (printer_) return false; // one print at a time
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setPageLayout(pageLayout());
        printer->setDocName(view_->title());
        QPrintDialog dialog(printer.get(), view_->window());
        if (!showDialog(dialog)) return false;
        printer_ = std::move(printer);
        printDone_ = std::move(done);
        // The engine lays the page out for the chosen paper, as for "Save as PDF": text stays
        // text, the margins are kept and pages break where the engine breaks them. Printing
        // through the view instead sends each page as one large picture.
        view_->page()->printToPdf([this](const QByteArray& pdf) { deliver(pdf); },
                                  printerLayout(*printer_));
        return true;
    }

private:
    // The engine's PDF goes to the file the user chose, or to the print spooler; without a
    // spooler the engine prints on the printer itself.
    void deliver(const QByteArray& pdf) {
        if (printer_->outputFormat() == QPrinter::PdfFormat &&
            !printer_->outputFileName().isEmpty()) {
            finishPrint(writeWhole(printer_->outputFileName(), pdf));
            return;
        }
        const QString lp = QStandardPaths::findExecutable("lp");
        if (lp.isEmpty() || pdf.isEmpty()) {
            view_->print(printer_.get()); // finishes through printFinished
            return;
        }
        QTemporaryFile file(QDir::temp().filePath("cookvale-print-XXXXXX.pdf"));
        bool ok = file.open() && file.write(pdf) == pdf.size() && file.flush();
        if (ok) {
            // The spooler has its copy once lp returns.
            QProcess spool;
            spool.start(lp, spoolArguments(*printer_, file.fileName()));
            ok = spool.waitForFinished(30000) && spool.exitStatus() == QProcess::NormalExit &&
                 spool.exitCode() == 0;
        }
        finishPrint(ok);
    }

    void finishPrint(bool ok) {
        printer_.reset();
        if (auto done = std::exchange(printDone_, {})) done(ok);
    }

    QWebEngineProfile* profile_ = nullptr;
    QWebEngineView* view_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
    std::function<void(bool)> printDone_;
};

void copyError(const QString& message, char* error, int errorSize) {
    if (!error || errorSize <= 0) return;
    const QByteArray m = message.toUtf8();
    const int n = std::min<int>(static_cast<int>(m.size()), errorSize - 1);
    std::memcpy(error, m.constData(), static_cast<std::size_t>(n));
    error[n] = '\0';
}

} // namespace

extern "C" Q_DECL_EXPORT cookvale::HtmlPreview* cookvale_webpreview_create(QWidget* parent) {
    return new WebPreview(parent);
}

extern "C" Q_DECL_EXPORT int cookvale_webpreview_render_pdf(const char* htmlFile,
                                                            const char* baseFolder,
                                                            const char* pdfFile, char* error,
                                                            int errorSize) {
    allowRootWithoutSandbox();
    if (!QCoreApplication::instance()) {
        // No window is shown; the engine only needs a platform to render on.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "cookvale-cli";
        static char* argv[] = {name, nullptr};
        // Kept to the end of the process: the engine's threads outlive a deleted application.
        new QGuiApplication(argc, argv);
    }
    initializeEngine();
    const QString html = QString::fromLocal8Bit(htmlFile);
    const QString pdf = QString::fromLocal8Bit(pdfFile);
    QWebEngineProfile* profile = newProfile(nullptr);
    auto* page = new QWebEnginePage(profile);
    QEventLoop loop;
    bool loaded = false;
    QObject::connect(page, &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
        loaded = ok;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    showLocalFile(
        *page, html,
        QUrl::fromLocalFile(QDir(QString::fromLocal8Bit(baseFolder)).absolutePath() + "/"));
    loop.exec();
    bool written = false;
    if (loaded) {
        bool finished = false;
        page->printToPdf(
            [&](const QByteArray& data) {
                written = writeWhole(pdf, data);
                finished = true;
                loop.quit();
            },
            pageLayout());
        if (!finished) loop.exec();
    }
    delete page;
    delete profile;
    if (!loaded) {
        copyError("The browser engine could not load the page " + html, error, errorSize);
        return 1;
    }
    if (!written) {
        copyError("Can't write the file: " + pdf, error, errorSize);
        return 1;
    }
    return 0;
}
