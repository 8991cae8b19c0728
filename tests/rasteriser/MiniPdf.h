// Writes small PDF files for tests: pages with a media box, a /Rotate entry
// and a content stream, or objects of the test's own, with a correct
// cross-reference table.
#pragma once

#include <string>
#include <vector>

struct PdfPage {
    double width = 200, height = 100;
    int rotate = 0;
    std::string content;    // page content stream operators
    std::string resources = "<< >>";
};

std::string makePdf(const std::vector<PdfPage>& pages);

// A PDF of the objects, numbered from 1 in order (the first must be the
// catalog), with their cross-reference table.
std::string pdfFromObjects(const std::vector<std::string>& objects);
