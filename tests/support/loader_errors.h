// The document loader's messages collected instead of shown, for as long as
// a LoaderErrors lives; at its end the one it replaced collects again, or
// with none the loader's dialog is unset.
// Header-only: it needs the loader, which only some test binaries link.
#pragma once

#include <string>
#include <vector>

#include "reader/document/document.h"

struct LoaderErrors {
    LoaderErrors() : replaced_(Active()) {
        Active() = this;
        quilview::SetErrorDialog(Record);
    }
    ~LoaderErrors() {
        Active() = replaced_;
        if (replaced_ == nullptr) quilview::SetErrorDialog(nullptr);
    }
    LoaderErrors(const LoaderErrors&) = delete;
    LoaderErrors& operator=(const LoaderErrors&) = delete;

    // The first message, or "" when there is none (for a failure's text).
    std::string First() const { return messages.empty() ? "" : messages.front(); }

    std::vector<std::string> messages;

  private:
    LoaderErrors* replaced_;
    static LoaderErrors*& Active() {
        static LoaderErrors* active = nullptr;
        return active;
    }
    static void Record(const char* message) {
        if (Active() != nullptr) Active()->messages.push_back(message);
    }
};
