// SPDX-License-Identifier: MIT
// The code page an import reads text in that is not UTF-8: as its bytes suggest, DOS code
// page 437, or Windows-1252.
#pragma once

#include "interchange/recipe_sources.h"

#include <QDialog>

class QComboBox;
class QLabel;

namespace cookvale {

class TDialogEncoding : public QDialog {
public:
    explicit TDialogEncoding(QWidget* parent = nullptr);

    // Names the file and proposes the code page its bytes suggest.
    void setFile(const QString& path);
    TextEncoding encoding() const;

    QComboBox* cmbEncoding = nullptr;

private:
    QLabel* label_ = nullptr;
};

} // namespace cookvale
