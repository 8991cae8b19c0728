// Writes small PDF files for tests: pages with a media box, a /Rotate entry
// and a content stream, with a correct cross-reference table.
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
