/* tiffsep1g and tiffsep1k: the gray page devices of orvoGhostscript.
 *
 * Both write one 1-bit CCITT G4 TIFF per page:
 *   <OutputFolder>/Pages/Page_%04d.tif
 * The Pages folder is emptied at the first page of a run, so a run replaces
 * the pages of an earlier run into the same job folder.
 *
 * tiffsep1g is a 1-bit device whose halftoning the interpreter does with
 * the screens the job (and the front-end's prologue) set up. tiffsep1k
 * renders 8-bit gray and screens each line itself with the system's
 * threshold matrices (HDNDither).
 */

#include "stdint_.h"
#include "gdevorvo.h"   /* first: it includes tiffio.h */

#include "string_.h"
#include "unistd_.h"
#include "gdevfax.h"
#include "gserrors.h"
#include "gxgetbit.h"
#include "screening.h"

/* Default resolution; the front-end always sets its own. */
#define ORVO_GRAY_DPI 72

/* The longest ScreenFrequency text that is read. */
#define SCREEN_FREQUENCY_TEXT_SIZE 1024

/* Makes the 1-bit form of raster line y in place. */
typedef void (*gray_line_to_bits)(gx_device_printer *pdev, byte *line, int y);

/* ---------------- The page, for both devices ---------------- */

/* Fetches raster line `row` of the band into the scratch and makes it
   1-bit there. */
static int
make_gray_line(const orvo_page_output *page, gx_device *bdev, int row, int y,
               byte *scratch, byte **lines, bool *inked)
{
    gray_line_to_bits to_bits = *(const gray_line_to_bits *)page->device_data;
    gs_get_bits_params_t params;
    int code;

    params.options = GB_RETURN_COPY | GB_ALIGN_STANDARD | GB_OFFSET_0 |
                     GB_RASTER_STANDARD | GB_PACKING_CHUNKY | GB_COLORS_NATIVE |
                     GB_ALPHA_NONE;
    params.x_offset = 0;
    params.raster = page->scratch_size;
    params.data[0] = scratch;
    code = orvo_get_line(bdev, row, &params);
    if (code < 0)
        return code;
    to_bits(page->pdev, scratch, y);
    lines[0] = scratch;
    return 0;
}

static int
print_gray_page(gx_device_printer *pdev, const char *output_folder, gray_line_to_bits to_bits)
{
    int page_number = pdev->PageCount;
    char file_name[ORVO_PATH_SIZE];
    orvo_page_output page;
    orvo_tiff tiff;
    bool inked;
    int code;

    orvo_report_page_begin((gx_device *)pdev, page_number, pdev->width, pdev->height);
    code = orvo_build_path(file_name, output_folder, "Pages/Page_%04d.tif", page_number + 1);
    if (code < 0)
        return code;
    if (page_number == 0 && (code = orvo_prepare_file_folder(file_name)) < 0)
        return code;
    page.pdev = pdev;
    page.num_files = 1;
    page.files = &tiff;
    page.rows_per_strip = orvo_tiff_rows_per_strip(pdev->width);
    page.make_lines = make_gray_line;
    page.scratch_size = gdev_prn_raster(pdev);
    page.device_data = &to_bits;
    page.inked = &inked;
    code = orvo_tiff_open(pdev, file_name, page.rows_per_strip, &tiff);
    if (code < 0)
        return code;
    code = orvo_write_page(&page);
    if (code < 0) {
        orvo_tiff_close(pdev, &tiff, false);    /* what was written stays, */
        if (code == gs_error_interrupt)         /* unless the job was stopped: */
            unlink(file_name);                  /* half a page is no page */
        return code;
    }
    code = orvo_tiff_close(pdev, &tiff, true);
    if (code < 0)
        return code;
    orvo_report_page_end((gx_device *)pdev, page_number);
    return 0;
}

static void
invert_bytes(byte *bytes, int count)
{
    int i;

    for (i = 0; i < count; i++)
        bytes[i] = ~bytes[i];
}

/* ---------------- tiffsep1g: 1-bit, halftoned by the interpreter ---------------- */

typedef struct tiffsep1g_device_s {
    gx_device_common;
    gx_prn_device_common;
    gx_fax_device_common;
    orvo_output_settings output;
    orvo_page_limit page_limit;
} tiffsep1g_device;

static dev_proc_get_params(tiffsep1g_get_params);
static dev_proc_put_params(tiffsep1g_put_params);
static dev_proc_print_page(tiffsep1g_print_page);

static void
tiffsep1g_initialize_device_procs(gx_device *dev)
{
    gdev_prn_initialize_device_procs_mono(dev);

    set_dev_proc(dev, get_params, tiffsep1g_get_params);
    set_dev_proc(dev, put_params, tiffsep1g_put_params);
}

/* The fax base would snap the width to a fax width (AdjustWidth 1): the
   page keeps the width it was rendered with. */
const tiffsep1g_device gs_tiffsep1g_device =
{
    prn_device_std_body(tiffsep1g_device, tiffsep1g_initialize_device_procs, "tiffsep1g",
                        DEFAULT_WIDTH_10THS, DEFAULT_HEIGHT_10THS,
                        ORVO_GRAY_DPI, ORVO_GRAY_DPI,
                        0, 0, 0, 0,     /* margins */
                        1, tiffsep1g_print_page),
    0,          /* AdjustWidth */
    0,          /* MinFeatureSize */
    1,          /* FillOrder */
    true,       /* BlackIs1 */
    /* output settings: no folder, no override screening, positive, no rules */
    { "", false, false, 0 }
};

static int
tiffsep1g_get_params(gx_device *pdev, gs_param_list *plist)
{
    int code = gdev_fax_get_params(pdev, plist);

    if (code < 0 ||
        (code = orvo_get_page_limit_params(plist, &((tiffsep1g_device *)pdev)->page_limit)) < 0)
        return code;
    return orvo_get_output_params(plist);
}

static int
tiffsep1g_put_params(gx_device *pdev, gs_param_list *plist)
{
    tiffsep1g_device *gdev = (tiffsep1g_device *)pdev;
    int code = orvo_put_output_params(pdev, plist, &gdev->output);

    if (code < 0 || (code = orvo_put_page_limit_params(pdev, plist, &gdev->page_limit)) < 0)
        return code;
    return gdev_fax_put_params(pdev, plist);
}

static void
tiffsep1g_line_to_bits(gx_device_printer *pdev, byte *line, int y)
{
    if (((tiffsep1g_device *)pdev)->output.negative_print)
        invert_bytes(line, (pdev->width + 7) / 8);
}

static int
tiffsep1g_print_page(gx_device_printer *pdev, gp_file *file)
{
    return print_gray_page(pdev, ((tiffsep1g_device *)pdev)->output.output_folder,
                           tiffsep1g_line_to_bits);
}

/* ---------------- tiffsep1k: 8-bit gray, screened with threshold matrices ---------------- */

typedef struct tiffsep1k_device_s {
    gx_device_common;
    gx_prn_device_common;
    char output_folder[ORVO_PATH_SIZE];
    bool negative_print;
    int screen_frequency;
    orvo_page_limit page_limit;
} tiffsep1k_device;

static dev_proc_get_params(tiffsep1k_get_params);
static dev_proc_put_params(tiffsep1k_put_params);
static dev_proc_print_page(tiffsep1k_print_page);

static void
tiffsep1k_initialize_device_procs(gx_device *dev)
{
    gdev_prn_initialize_device_procs_gray(dev);

    set_dev_proc(dev, encode_color, gx_default_8bit_map_gray_color);
    set_dev_proc(dev, decode_color, gx_default_8bit_map_color_gray);
    set_dev_proc(dev, get_params, tiffsep1k_get_params);
    set_dev_proc(dev, put_params, tiffsep1k_put_params);
}

const tiffsep1k_device gs_tiffsep1k_device =
{
    prn_device_body(tiffsep1k_device, tiffsep1k_initialize_device_procs, "tiffsep1k",
                    DEFAULT_WIDTH_10THS, DEFAULT_HEIGHT_10THS,
                    ORVO_GRAY_DPI, ORVO_GRAY_DPI,
                    0, 0, 0, 0,         /* margins */
                    1, 8, 255, 0, 256, 0, tiffsep1k_print_page),
    "",         /* output folder */
    false,      /* negative print */
    0           /* screen frequency */
};

static int
tiffsep1k_get_params(gx_device *pdev, gs_param_list *plist)
{
    gs_param_string frequency;
    int code = gdev_prn_get_params(pdev, plist);

    if (code < 0)
        return code;
    if ((code = orvo_get_output_folder_param(plist)) < 0 ||
        (code = orvo_get_bool_param(plist, "NegativePrint", false)) < 0 ||
        (code = orvo_get_page_limit_params(plist, &((tiffsep1k_device *)pdev)->page_limit)) < 0)
        return code;
    param_string_from_string(frequency, "3");
    return param_write_string(plist, "ScreenFrequency", &frequency);
}

/* The text is read as a decimal number; one without a leading number
   leaves the frequency as it is. */
static int
put_screen_frequency_param(gs_param_list *plist, int *frequency)
{
    const char *name = "ScreenFrequency";
    char text[SCREEN_FREQUENCY_TEXT_SIZE];
    gs_param_string s;
    int code = param_read_string(plist, name, &s);
    uint length;
    char *end;
    long value;

    if (code == 1)
        return 0;
    if (code < 0) {
        param_signal_error(plist, name, code);
        return code;
    }
    length = s.size < sizeof(text) - 1 ? s.size : sizeof(text) - 1;
    memcpy(text, s.data, length);
    text[length] = 0;
    value = strtol(text, &end, 10);
    if (end == text)
        return 0;
    if (value > max_int)
        value = max_int;
    if (value < min_int)
        value = min_int;
    *frequency = (int)value;
    return 0;
}

static int
tiffsep1k_put_params(gx_device *pdev, gs_param_list *plist)
{
    tiffsep1k_device *kdev = (tiffsep1k_device *)pdev;
    int code;

    if ((code = orvo_put_output_folder_param(pdev, plist, kdev->output_folder)) < 0 ||
        (code = orvo_put_bool_param(plist, "NegativePrint", &kdev->negative_print)) < 0 ||
        (code = put_screen_frequency_param(plist, &kdev->screen_frequency)) < 0 ||
        (code = orvo_put_page_limit_params(pdev, plist, &kdev->page_limit)) < 0)
        return code;
    return gdev_prn_put_params(pdev, plist);
}

/* The rendered line has 0 for black; the screening wants 255 for full
   ink, so the line is inverted unless the page is printed negative. */
static void
tiffsep1k_line_to_bits(gx_device_printer *pdev, byte *line, int y)
{
    tiffsep1k_device *kdev = (tiffsep1k_device *)pdev;

    if (!kdev->negative_print)
        invert_bytes(line, pdev->width);
    HDNDither(line, pdev->width, 0, kdev->screen_frequency, y);
}

static int
tiffsep1k_print_page(gx_device_printer *pdev, gp_file *file)
{
    return print_gray_page(pdev, ((tiffsep1k_device *)pdev)->output_folder,
                           tiffsep1k_line_to_bits);
}
