/*
 * Builds small PDF files in memory from page descriptions or ready-made object texts. makePdf()
 * lays out catalog, page tree, pages and extra objects in a fixed numbering, and pdfFromObjects()
 * writes them out while noting the byte offsets that pdfXrefAndTrailer() lists.
 */
#include "MiniPdf.h"

#include <cstdio>
#include <sstream>

// Two objects come before the pages and each page takes two, so with 2 pages the first extra
// object is number 7.
int firstExtraObject(size_t pageCount)
{
    return static_cast<int>(3 + 2 * pageCount);
}

// /Length counts the data alone, not the line ends around it.
std::string pdfStream(const std::string& entries, const std::string& data)
{
    return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

std::string makePdf(const std::vector<PdfPage>& pages, const std::vector<std::string>& extraObjects)
{
    // Objects: 1 catalog, 2 page tree, then a page and its content per page.
    std::vector<std::string> objects;
    std::ostringstream kids;
    for (size_t i = 0; i < pages.size(); i++)
        kids << (3 + 2 * i) << " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids.str() + "] /Count " +
                      std::to_string(pages.size()) + " >>");
    for (size_t i = 0; i < pages.size(); i++) {
        const PdfPage& p = pages[i];
        char box[128];
        std::snprintf(box, sizeof box, "[0 0 %g %g]", p.width, p.height);
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + std::string(box) +
                          " /Rotate " + std::to_string(p.rotate) + " /Resources " +
                          p.resources + " /Contents " +
                          std::to_string(4 + 2 * i) + " 0 R >>");
        objects.push_back(pdfStream("", p.content));
    }
    objects.insert(objects.end(), extraObjects.begin(), extraObjects.end());
    return pdfFromObjects(objects);
}

// An object's number is its index plus one, so the catalog must come first: the trailer names
// object 1 as /Root.
std::string pdfFromObjects(const std::vector<std::string>& objects)
{
    std::string pdf = "%PDF-1.4\n";
    std::vector<uint64_t> offsets;
    for (size_t i = 0; i < objects.size(); i++) {
        // Taken before the object is appended; the first is 9, the length of the header line.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    return pdf + pdfXrefAndTrailer(offsets, pdf.size());
}

std::string pdfXrefAndTrailer(const std::vector<uint64_t>& offsets, uint64_t xrefOffset)
{
    std::string end = "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (uint64_t offset : offsets) {
        char entry[32];
        // Each entry has to be exactly 20 bytes, hence the space before the line end.
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offset));
        end += entry;
    }
    return end + "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xrefOffset) + "\n%%EOF\n";
}
