// Writes small PDF files for tests: pages with a media box, a /Rotate entry
// and a content stream, or objects of the test's own, with a correct
// cross-reference table; more objects (fonts, shadings, images the pages'
// resources refer to) may follow a page's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PdfPage {
    double width = 200, height = 100;
    int rotate = 0;
    std::string content;    // page content stream operators
    std::string resources = "<< >>";
};

// Objects 1 and 2 are the catalog and the page tree, then each page and its
// content; the extra objects come last, the first of them numbered
// firstExtraObject(pages.size()).
std::string makePdf(const std::vector<PdfPage>& pages, const std::vector<std::string>& extraObjects = {});
int firstExtraObject(size_t pageCount);

// The end of a PDF file: the cross-reference table of objects 1, 2, ...
// at the offsets given, the table itself at xrefOffset, and the trailer
// naming object 1 as the catalog.
std::string pdfXrefAndTrailer(const std::vector<uint64_t>& offsets, uint64_t xrefOffset);

// A stream object: the dictionary's entries (without << >>) and its bytes.
std::string pdfStream(const std::string& entries, const std::string& data);

// A PDF of the objects, numbered from 1 in order (the first must be the
// catalog), with their cross-reference table.
std::string pdfFromObjects(const std::vector<std::string>& objects);
