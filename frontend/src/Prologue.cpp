/*
 * Turns a queue's parameters into the PostScript text that prepares the interpreter for a job.
 * BuildPrologue runs one PrologueBuilder, which appends section after section to a single string,
 * and returns nothing when that string is too long. The interpreter executes the sections in the
 * same order, and they depend on it: the halftone is installed before the screen operators are
 * disabled, and the page size is set before setpagedevice is redefined. The inks are a linked list
 * in which an entry without a name stands for all other colours.
 */
#include "Prologue.h"

#include <cstring>

#include "PostScriptFormat.h"

namespace orvogs {
namespace {

// Screen angle of the /Default halftone when the queue has no inks at all.
constexpr double kDefaultScreenAngle = 45.0;

std::string Int(int value) { return std::to_string(value); }

bool HasName(const rip_ink& ink) { return ink.name[0] != '\0'; }

// The name may fill its whole array without a NUL, so the search for its end stops at the size of
// the field.
std::string InkName(const rip_ink& ink) {
    return std::string(ink.name, strnlen(ink.name, sizeof ink.name));
}

// Good for one Build: the text only grows, so a second call would append every section again. The
// parameters are held by reference and must outlive the builder.
class PrologueBuilder {
public:
    explicit PrologueBuilder(const rip_params& params) : params_(params) {}

    std::string Build() {
        text_ += "<< /.IgnoreNumCopies true >> setpagedevice ";
        if (params_.device != RIP_DEVICE_GRAY_THRESHOLD)
            AppendScreensAndSeparations();
        AppendNegative();
        AppendPageSize();
        AppendPageHook();
        AppendTransferCurve();
        return text_;
    }

private:
    bool Override() const { return params_.override_screening != 0; }

    void AppendScreensAndSeparations() {
        text_ += "<< /AccurateScreens true >> setuserparams ";
        if (Override() && params_.screening_mode == RIP_SCREENING_WTS)
            text_ += "<< /UseWTS true >> setuserparams ";
        // currentscreen leaves frequency, angle and spot function on the stack. The function on
        // top is kept for the dictionaries of SpotHalftone, so this has to run before the halftone
        // is built; the two numbers are dropped.
        text_ += "currentscreen /OldSpotFunction exch def pop pop ";
        AppendHalftoneDictionary();
        if (params_.device == RIP_DEVICE_GRAY && params_.screening_mode == RIP_SCREENING_WTS)
            text_ += "<< /HalftoneMode 1 >> setuserparams ";
        if (Override()) {
            // Only after the halftone is installed: from here on sethalftone just drops its
            // operand, the prologue's own calls included.
            AppendScreenOperatorLocks();
            AppendSeparationRules();
        } else {
            // The halftone above is installed in this case too, but the screen operators keep
            // working, so a job can still replace it.
            text_ += "<</OverrideScreening false>> setpagedevice ";
        }
    }

    // A type-5 halftone needs a /Default entry, or sethalftone fails with
    // rangecheck; a queue without the "other colours" entry gets one with
    // the screen of its first ink.
    void AppendHalftoneDictionary() {
        text_ += "<< /HalftoneType 5 ";
        bool has_default = false;
        for (const rip_ink* ink = params_.inks; ink; ink = ink->next) {
            if (HasName(*ink)) {
                // cvn turns the string into a name, so an ink called "Spot (1)" can be a key
                // although a plain /name cannot hold spaces or parentheses.
                text_ += PostScriptString(InkName(*ink)) + " cvn ";
            } else {
                text_ += "/Default ";
                has_default = true;
            }
            text_ += InkHalftone(*ink);
        }
        if (!has_default) {
            text_ += "/Default ";
            // With threshold screening this opens the first ink's file a second time, so that the
            // two halftones do not share one file object and its read position.
            text_ += params_.inks ? InkHalftone(*params_.inks) : SpotHalftone(kDefaultScreenAngle);
        }
        text_ += ">> sethalftone /.setdefaulthalftone {} bind def ";
    }

    std::string InkHalftone(const rip_ink& ink) const {
        if (!ReadsThresholdFiles(params_))
            return SpotHalftone(ink.angle);
        // The file operator opens the path while the prologue runs, so the file must exist and be
        // readable for the interpreter by then.
        const char* file = ink.threshold_file ? ink.threshold_file : "";
        return "<< /HalftoneType 6 /Width " + Int(ink.cell_width) + " /Height " +
               Int(ink.cell_height) + " /Thresholds " + PostScriptString(file) + " (r) file >> ";
    }

    std::string SpotHalftone(double angle) const {
        return "<< /HalftoneType 1 /Frequency " + FixedDecimal(params_.frequency_lpi, 2) +
               " /Angle " + FixedDecimal(angle, 2) +
               " /SpotFunction /OldSpotFunction load /AccurateScreens true >> ";
    }

    // The job's own screen operators consume their operands and change
    // nothing, so the queue's screens hold for the whole job.
    void AppendScreenOperatorLocks() {
        text_ += "/setscreen {pop pop pop} bind def /sethalftone {pop} bind def ";
        text_ += "/setcolorscreen {pop pop pop pop pop pop pop pop pop pop pop pop} bind def ";
    }

    // Writes a flat array of string pairs, ink name and print mode, in list order: an ink "Cyan"
    // with mode 1 gives (Cyan) (1).
    void AppendSeparationRules() {
        text_ += "<</OverrideScreening true /SeparationsOutput [";
        for (const rip_ink* ink = params_.inks; ink; ink = ink->next) {
            text_ += HasName(*ink) ? PostScriptString(InkName(*ink)) : "(Other colors in job)";
            text_ += " (" + Int(ink->print_mode) + ") ";
        }
        text_ += "] >> setpagedevice ";
    }

    void AppendNegative() {
        text_ += params_.negative ? "<</NegativePrint true>> setpagedevice "
                                  : "<</NegativePrint false>> setpagedevice ";
    }

    // The redefined setpagedevice puts the queue's orientation into a copy
    // of the job's request: the job may pass a read-only dictionary, such
    // as the one currentpagedevice returns.
    void AppendPageSize() {
        const std::string orientation = Int(PageTurnFor(params_).orientation);
        text_ += "<</PageSize [" + FixedDecimal(params_.page_width, 2) + " " +
                 FixedDecimal(params_.page_height, 2) + "] /Orientation " + orientation +
                 ">> setpagedevice ";
        // The operator is saved as old_spdev first, since the new procedure ends by calling it.
        // The copy gets room for one entry more than the request, in case that has no /Orientation
        // yet. Later calls, the page hook's among them, go through this definition.
        text_ += "/old_spdev /setpagedevice load def /setpagedevice {dup length 1 add dict copy dup "
                 "/Orientation " + orientation + " put old_spdev}bind def ";
    }

    void AppendPageHook() {
        const int rotation = PageTurnFor(params_).effective_rotation;
        if (!params_.mirror && rotation == 0)
            return;
        // BeginPage is called with a page count on the stack, which the first pop removes. The
        // turns apply only where the page device knows /IsPDF; the mirroring has no such
        // condition. Each turn first moves the origin to the corner from which the rotated page
        // falls back onto the sheet: rotation 1 maps (x, y) to (y, height - x).
        text_ += "<</BeginPage {pop ";
        if (rotation == 1)
            text_ += "currentpagedevice /IsPDF known {currentpagedevice /PageSize get dup == aload pop 0 exch translate pop 270 rotate}if ";
        else if (rotation == 2)
            text_ += "currentpagedevice /IsPDF known {currentpagedevice /PageSize get aload pop translate 180 rotate}if ";
        else if (rotation == 3)
            text_ += "currentpagedevice /IsPDF known {currentpagedevice /PageSize get aload pop pop 0 translate 90 rotate}if ";
        // Moves the origin to the right edge and reverses x: on a page 600 wide, x = 100 lands at
        // 500.
        if (params_.mirror)
            text_ += "currentpagedevice /PageSize get aload pop pop 0 translate -1 1 scale ";
        text_ += "} >> setpagedevice ";
    }

    // The curve of the "other colours" entry, applied to gray values
    // through their ink coverage (1 - v).
    void AppendTransferCurve() {
        const rip_ink* curve_ink = params_.inks;
        while (curve_ink && HasName(*curve_ink))
            curve_ink = curve_ink->next;
        // Interpolation needs at least one interval, thus two points; without them no settransfer
        // is written.
        if (!curve_ink || curve_ink->point_count < 2 || !curve_ink->points)
            return;
        // The points are percentages and become fractions here, while the gray value v on the
        // stack becomes the coverage kitp = 1 - v.
        text_ += "{ 15 dict begin 1.0 exch sub /kitp exch def /kix [ ";
        for (int i = 0; i < curve_ink->point_count; ++i)
            text_ += FixedDecimal(curve_ink->points[i].x / 100.0, 5) + " ";
        text_ += " ] def /kiy [ ";
        for (int i = 0; i < curve_ink->point_count; ++i)
            text_ += FixedDecimal(curve_ink->points[i].y / 100.0, 5) + " ";
        text_ += " ] def ";
        // Takes the first interval whose ends enclose kitp and interpolates linearly in it; x must
        // therefore rise from point to point. With points (0, 0), (50, 70) and (100, 100), gray
        // 0.75 is coverage 0.25, which becomes 0.35 and so gray 0.65. A coverage outside the curve
        // passes unchanged.
        text_ += "/kifound false def 0 1 kix length 2 sub {dup kix exch get kitp le kix 2 index 1 add get kitp ge and"
                 "{/kifound true def dup kix exch get /kix1 exch def dup kix exch 1 add get /kix2 exch def "
                 "dup kiy exch get /kiy1 exch def dup kiy exch 1 add get /kiy2 exch def pop exit}{pop}ifelse} for "
                 "kifound{kitp kix1 sub kix2 kix1 sub div kiy2 kiy1 sub mul kiy1 add}{kitp}ifelse ";
        text_ += "1.0 exch sub  end} settransfer ";
    }

    const rip_params& params_;
    std::string text_;
};

// Automatic rotation turns a page that fits the printable width lengthwise,
// unless it is a landscape page that already fits across.
bool AutoRotates(const rip_params& params) {
    const double w = params.page_width, h = params.page_height, p = params.printable_width;
    // For a printable width of 600: a 300 x 500 page is turned, 500 x 300 is not, 800 x 500 is
    // turned because only its height fits across, and 300 x 700 is not because its height does not
    // fit.
    if (h > p)
        return false;
    return !(w > h && w <= p);
}

}  // namespace

bool ReadsThresholdFiles(const rip_params& params) {
    return params.device != RIP_DEVICE_GRAY_THRESHOLD && params.override_screening != 0 &&
           params.screening_mode == RIP_SCREENING_THRESHOLD;
}

// The two numbers count in opposite directions, so for a turned page they add up to 4. An unknown
// rotation value leaves the page unturned.
PageTurn PageTurnFor(const rip_params& params) {
    switch (params.rotation) {
    case RIP_ROTATE_90:
        return {1, 3};
    case RIP_ROTATE_180:
        return {2, 2};
    case RIP_ROTATE_270:
        return {3, 1};
    case RIP_ROTATE_AUTO:
        return AutoRotates(params) ? PageTurn{3, 1} : PageTurn{0, 0};
    default:
        return {0, 0};
    }
}

std::optional<std::string> BuildPrologue(const rip_params& params) {
    std::string text = PrologueBuilder(params).Build();
    // One byte is kept for the terminating NUL, so 31999 characters are the longest text that
    // passes.
    if (text.size() + 1 > kPrologueCapacity)
        return std::nullopt;
    return text;
}

}  // namespace orvogs
