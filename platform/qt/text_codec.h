#pragma once

// The one rule for texts crossing into the windows.
//
// Core texts (store values, paths, names) are byte strings in the platform's own encoding:
// UTF-8 on Linux and other Unix systems, the ANSI code page on Windows (what the registry's
// single-byte routines and the provider use). Phonebook data, the category names file and
// the ISAM library's keys, is Windows-1252 on every platform, as the contact manager writes
// it. Every conversion between a core text and a QString goes through these four functions.

#include <QString>
#include <string>

namespace corvane {

QString ToQt(const std::string& nativeText);
std::string FromQt(const QString& text);

QString PhonebookToQt(const std::string& windows1252Text);
std::string QtToPhonebook(const QString& text);

}  // namespace corvane
