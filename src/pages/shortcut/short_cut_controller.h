#pragma once
// The shortcut page's fixed reference table (it does not read the live shortcut table) and the
// per-opening state of the dialog.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

struct ShortCutEntry {
    QString action;                 // translation key
    QList<QStringList> windows;     // alternatives, each the key names pressed together
    QList<QStringList> mac;
};

struct ShortCutGroup {
    QString title;  // translation key
    QList<ShortCutEntry> content;
};

class ShortCutController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Built on first read, never changed.
    static const QList<ShortCutGroup>& SHORT_CUT_LIST();
    // The horizontal scroll position of the dialog; a new controller starts at 0.
    int scrollController = 0;
};
