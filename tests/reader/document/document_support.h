// Helpers for the document tests: a recording error dialog, loading from
// strings, and views of the loaded lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/document/document.h"

using namespace quilview;

// Records every reported message instead of showing it.
class DocumentTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Loads the bytes under the name "test.qvd"; errors land in errors().
    bool Load(const std::string& bytes);
    // LoadDocument with the errors cleared first; null for the manual.
    bool LoadPath(const char* path);
    const std::vector<std::string>& errors() const;
};

// The twelve header lines of a document with the reference settings, one
// of them replaced when `line` (1-12) is given.
std::string Header(int line = 0, const std::string& replacement = "");
// A hypertext document: the header followed by the body lines.
std::string Qvd(const std::vector<std::string>& body);

// Expects the state of no document loaded: no blocks, default header.
void ExpectEmptyDocument();

std::string LineText(int k);
// Attributes of stored line k as two hex digits each, separated by blanks.
std::string LineAttrs(int k);
// "(startCol,endCol,LABEL)" for every link of stored line k.
std::string LineLinks(int k);
// "(start,length)" for every display line.
std::string DisplayPieces();
std::string Join(const std::vector<int32_t>& values);
std::vector<int32_t> PageEnds();
std::vector<int32_t> StoredPageEnds();
