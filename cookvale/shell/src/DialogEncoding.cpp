// SPDX-License-Identifier: MIT
#include "DialogEncoding.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

#include <fstream>
#include <string>

namespace cookvale {

TDialogEncoding::TDialogEncoding(QWidget* parent) : QDialog(parent) {
    setObjectName("DialogEncoding");
    setWindowTitle("Text Encoding");
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(this);
    label_->setWordWrap(true);
    cmbEncoding = new QComboBox(this);
    cmbEncoding->setObjectName("cmbEncoding");
    cmbEncoding->addItem("DOS (code page 437)", static_cast<int>(TextEncoding::Cp437));
    cmbEncoding->addItem("Windows (Windows-1252)", static_cast<int>(TextEncoding::Windows1252));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(label_);
    layout->addWidget(cmbEncoding);
    layout->addWidget(buttons);
}

void TDialogEncoding::setFile(const QString& path) {
    label_->setText(QString("%1 was not written in UTF-8. Read the text of the files that are "
                            "not as:")
                        .arg(QFileInfo(path).fileName()));
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::string sample(1 << 20, '\0');
    in.read(sample.data(), static_cast<std::streamsize>(sample.size()));
    sample.resize(static_cast<std::size_t>(in.gcount()));
    const TextEncoding found = DetectEncoding(sample, true);
    cmbEncoding->setCurrentIndex(found == TextEncoding::Cp437 ? 0 : 1);
}

TextEncoding TDialogEncoding::encoding() const {
    return static_cast<TextEncoding>(cmbEncoding->currentData().toInt());
}

} // namespace cookvale
