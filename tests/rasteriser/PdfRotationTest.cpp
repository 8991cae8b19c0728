// A queue rotation turns PDF pages exactly as it turns the same page drawn in
// PostScript: under orientation 0 a PDF page keeps its own /Rotate, under
// orientations 1 to 3 the orientation alone turns it, whatever its /Rotate.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterpreterRun.h"
#include "MiniPdf.h"
#include "ScratchFolder.h"
#include "TiffImage.h"

namespace {

const int kRotations[] = {0, 90, 180, 270};

// An asymmetric black drawing on a 200 x 100 pt page, in PDF and in
// PostScript operators.
const char* const kPdfDrawing = "0 0 0 1 k 10 60 50 30 re f 150 10 40 20 re f 100 40 10 10 re f";
const char* const kPsDrawing = "0 0 0 1 setcmykcolor 10 60 50 30 rectfill 150 10 40 20 rectfill "
                               "100 40 10 10 rectfill";

// What the front-end's prologue does for a queue orientation: the page size
// with the orientation, and every later page-device request forced to it.
std::string orientationPrologue(int orientation)
{
    std::string o = std::to_string(orientation);
    return "<</PageSize [200 100] /Orientation " + o + ">> setpagedevice "
           "/old_spdev /setpagedevice load def "
           "/setpagedevice {dup /Orientation " + o + " put old_spdev}bind def";
}

// The drawing as PostScript with the page turned clockwise by a PDF /Rotate.
std::string rotatedPsPage(int rotate)
{
    switch (rotate) {
    case 90: return "<< /PageSize [100 200] >> setpagedevice 0 200 translate -90 rotate ";
    case 180: return "<< /PageSize [200 100] >> setpagedevice 200 100 translate 180 rotate ";
    case 270: return "<< /PageSize [100 200] >> setpagedevice 100 0 translate 90 rotate ";
    default: return "<< /PageSize [200 100] >> setpagedevice ";
    }
}

class PdfRotation : public ::testing::TestWithParam<int> {
protected:
    ScratchHome scratch{"rasteriser"};

    // Renders the job under the orientation; returns the Black separation
    // of each page.
    std::vector<TiffImage> render(const std::string& name, const std::string& job, int orientation,
                                  const std::vector<std::string>& extraArgs = {})
    {
        InterpreterRun run;
        run.workingFolder = scratch.Path();
        run.outputFolder = scratch.File(name);
        run.jobFile = scratch.Write(name + (job.rfind("%PDF", 0) == 0 ? ".pdf" : ".ps"), job);
        run.prologue = orientationPrologue(orientation);
        run.extraArgs = extraArgs;
        EXPECT_EQ(run.run(), 0) << run.err;
        std::vector<TiffImage> pages;
        for (size_t page = 1; page <= 4; page++) {
            char file[64];
            std::snprintf(file, sizeof file, "/Page_%04zu/04-Black.tif", page);
            pages.emplace_back(run.outputFolder + file);
        }
        return pages;
    }

    static std::string pdfJob()
    {
        std::vector<PdfPage> pages;
        for (int rotate : kRotations)
            pages.push_back(PdfPage{200, 100, rotate, kPdfDrawing, "<< >>"});
        return makePdf(pages);
    }

    // The PostScript pages the PDF pages must match under the orientation.
    static std::string psReference(int orientation)
    {
        std::string job = "%!PS\n";
        for (int rotate : kRotations)
            job += "gsave " + rotatedPsPage(orientation == 0 ? rotate : 0) + kPsDrawing +
                   " showpage grestore\n";
        return job;
    }

    static void expectSamePages(const std::vector<TiffImage>& pdf, const std::vector<TiffImage>& ps)
    {
        for (size_t i = 0; i < pdf.size(); i++) {
            SCOPED_TRACE("page with /Rotate " + std::to_string(kRotations[i]));
            EXPECT_EQ(pdf[i].width, ps[i].width);
            EXPECT_EQ(pdf[i].height, ps[i].height);
            EXPECT_GT(ps[i].countSet(), 0);
            EXPECT_TRUE(pdf[i].bits == ps[i].bits);
        }
    }
};

TEST_P(PdfRotation, PdfPagesMatchThePostScriptPages)
{
    int orientation = GetParam();
    auto ps = render("ps", psReference(orientation), orientation);
    auto pdf = render("pdf", pdfJob(), orientation);
    expectSamePages(pdf, ps);
}

TEST_P(PdfRotation, TheOlderPdfInterpreterToo)
{
    int orientation = GetParam();
    auto ps = render("ps", psReference(orientation), orientation);
    auto pdf = render("pdf", pdfJob(), orientation, {"-dNEWPDF=false"});
    expectSamePages(pdf, ps);
}

TEST_P(PdfRotation, OrientationTurnsThePage)
{
    int orientation = GetParam();
    auto ps = render("ps", psReference(orientation), orientation);
    bool sideways = orientation == 1 || orientation == 3;
    EXPECT_EQ(ps[0].width, sideways ? 100u : 200u);
    EXPECT_EQ(ps[0].height, sideways ? 200u : 100u);
}

INSTANTIATE_TEST_SUITE_P(Orientations, PdfRotation, ::testing::Values(0, 1, 2, 3),
                         [](const auto& info) { return "Orientation" + std::to_string(info.param); });

}  // namespace
