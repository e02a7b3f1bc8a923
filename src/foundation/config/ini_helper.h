#pragma once
// Seeds the preferences store from "config.ini" beside the executable: every key the store does not
// hold yet is copied in as text; keys already stored are never overwritten.
#include <QString>
#include <utility>
#include <vector>

class IniHelper {
public:
    using Entries = std::vector<std::pair<QString, QString>>;

    // Reads "<executable folder>/config.ini" and copies its new keys. Never fails: errors are logged.
    static void syncIniToSp();

    // The steps, public so tests can drive them one by one.
    // The file's text; "" when missing, unreadable or not UTF-8.
    static QString _readIniFile(const QString& path);
    // key -> value in first-seen order; a repeated key takes the later value at its first position.
    static Entries _parseIniContent(const QString& text);
    // Copies the parsed keys the store does not hold; stops at a key holding a non-text value.
    static void _syncIniContentToSharedPreferences(const QString& text);

    // Keys whose values never reach the log in the clear (tokens, passwords, secrets).
    static bool isSecretKey(const QString& key);
    static QString loggedValue(const QString& key, const QString& value);
};
