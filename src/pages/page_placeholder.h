#pragma once
// A plain screen with one centred translated title, for screens whose own work has not landed.
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "localization/string_ext.h"

inline void buildPagePlaceholder(QWidget* page, const QString& titleKey) {
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, Qt::white);
    page->setPalette(pal);
    auto* layout = new QVBoxLayout(page);
    auto* title = new QLabel(StringExt::localString(titleKey), page);
    title->setObjectName(QStringLiteral("pageTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color:#131313;font-size:20px;"));
    layout->addWidget(title);
}
