/* tiffsep1: the separation device of orvoGhostscript.
 *
 * Renders each page as DeviceN separations (the four process colorants
 * and the job's spot colours), one bit per separation, and writes every
 * separation as its own 1-bit CCITT G4 TIFF file:
 *   <OutputFolder>/Page_%04d/%02d-<separation name>.tif
 * After the page the separation rules (SeparationsOutput) decide which
 * files stay; the files that stay are renumbered without gaps.
 *
 * The colour model is the stock tiffsep device's DeviceN machinery; the
 * raster is planar, one plane per separation, so each plane is the
 * separation's 1-bit line as it goes into its file.
 */

#include "stdint_.h"
#include "gdevorvo.h"   /* first: it includes tiffio.h */

#include "string_.h"
#include "unistd_.h"
#include "gdevdevn.h"
#include "gdevppla.h"
#include "gscms.h"
#include "gsequivc.h"
#include "gserrors.h"
#include "gxdevsop.h"
#include "gxgetbit.h"

#define X_DPI 72
#define Y_DPI 72

/* Four spot colours beside CMYK: eight components unless a job asks for
   more through MaxSpots or MaxSeparations. */
#define TIFFSEP1_DEFAULT_SPOTS 4

typedef struct tiffsep1_device_s {
    gx_device_common;
    gx_prn_device_common;
    int max_spots;
    gs_devn_params devn_params;
    equivalent_cmyk_color_params equiv_cmyk_colors;
    bool warning_given;         /* the "too many spot colours" notice */
    orvo_output_settings output;
    orvo_tiff sep_files[GX_DEVICE_COLOR_MAX_COMPONENTS];
    orvo_page_limit page_limit;
} tiffsep1_device;

static dev_proc_open_device(tiffsep1_prn_open);
static dev_proc_close_device(tiffsep1_prn_close);
static dev_proc_get_params(tiffsep1_get_params);
static dev_proc_put_params(tiffsep1_put_params);
static dev_proc_print_page(tiffsep1_print_page);
static dev_proc_get_color_mapping_procs(tiffsep1_get_color_mapping_procs);
static dev_proc_get_color_comp_index(tiffsep1_get_color_comp_index);
static dev_proc_encode_color(tiffsep1_encode_color);
static dev_proc_decode_color(tiffsep1_decode_color);
static dev_proc_update_spot_equivalent_colors(tiffsep1_update_spot_equivalent_colors);
static dev_proc_ret_devn_params(tiffsep1_ret_devn_params);
static dev_proc_dev_spec_op(tiffsep1_spec_op);

/* ---------------- Garbage collector procedures ---------------- */

static
ENUM_PTRS_WITH(tiffsep1_device_enum_ptrs, tiffsep1_device *pdev)
{
    if (index < pdev->devn_params.separations.num_separations)
        ENUM_RETURN(pdev->devn_params.separations.names[index].data);
    ENUM_PREFIX(st_device_printer,
                    pdev->devn_params.separations.num_separations);
    return 0;
}
ENUM_PTRS_END

static RELOC_PTRS_WITH(tiffsep1_device_reloc_ptrs, tiffsep1_device *pdev)
{
    RELOC_PREFIX(st_device_printer);
    {
        int i;

        for (i = 0; i < pdev->devn_params.separations.num_separations; ++i) {
            RELOC_PTR(tiffsep1_device, devn_params.separations.names[i].data);
        }
    }
}
RELOC_PTRS_END

static void
tiffsep1_device_finalize(const gs_memory_t *cmem, void *vpdev)
{
    devn_free_params((gx_device *)vpdev);
    gx_device_finalize(cmem, vpdev);
}

gs_private_st_composite_final(st_tiffsep1_device, tiffsep1_device,
    "tiffsep1_device", tiffsep1_device_enum_ptrs, tiffsep1_device_reloc_ptrs,
    tiffsep1_device_finalize);

/* ---------------- The device descriptor ---------------- */

static void
tiffsep1_initialize_device_procs(gx_device *dev)
{
    gdev_prn_initialize_device_procs(dev);

    set_dev_proc(dev, open_device, tiffsep1_prn_open);
    set_dev_proc(dev, close_device, tiffsep1_prn_close);
    set_dev_proc(dev, map_color_rgb, cmyk_1bit_map_color_rgb);
    set_dev_proc(dev, get_params, tiffsep1_get_params);
    set_dev_proc(dev, put_params, tiffsep1_put_params);
    set_dev_proc(dev, get_color_mapping_procs, tiffsep1_get_color_mapping_procs);
    set_dev_proc(dev, get_color_comp_index, tiffsep1_get_color_comp_index);
    set_dev_proc(dev, encode_color, tiffsep1_encode_color);
    set_dev_proc(dev, decode_color, tiffsep1_decode_color);
    set_dev_proc(dev, update_spot_equivalent_colors, tiffsep1_update_spot_equivalent_colors);
    set_dev_proc(dev, ret_devn_params, tiffsep1_ret_devn_params);
    set_dev_proc(dev, dev_spec_op, tiffsep1_spec_op);
}

#define NCOMP 8

const tiffsep1_device gs_tiffsep1_device =
{
    std_device_full_body_type_extended(tiffsep1_device,
        &tiffsep1_initialize_device_procs, "tiffsep1", &st_tiffsep1_device,
        (int)((long)(DEFAULT_WIDTH_10THS) * (X_DPI) / 10),
        (int)((long)(DEFAULT_HEIGHT_10THS) * (Y_DPI) / 10),
        X_DPI, Y_DPI,
        NCOMP,                  /* MaxComponents */
        NCOMP,                  /* NumComp */
        GX_CINFO_POLARITY_SUBTRACTIVE,
        NCOMP, 0,               /* Depth, GrayIndex */
        1, 1,                   /* MaxGray, MaxColor */
        2, 2,                   /* DitherGray, DitherColor */
        GX_CINFO_SEP_LIN,
        "DeviceCMYK",
        0, 0,                   /* offsets */
        0, 0, 0, 0              /* margins */
    ),
    prn_device_body_rest_(tiffsep1_print_page),
    TIFFSEP1_DEFAULT_SPOTS,     /* max_spots */
    /* devn_params */
    { 1,                        /* Bits per colorant */
      DeviceCMYKComponents,     /* Names of the process colorants */
      4,                        /* Number of process colorants */
      0,                        /* MaxSeparations not specified */
      -1,                       /* PageSpotColors not specified */
      {0},                      /* SeparationNames */
      0,                        /* SeparationOrder names */
      {0, 1, 2, 3, 4, 5, 6, 7 } /* Initial SeparationOrder */
    },
    { true },                   /* equivalent CMYK colours for spot colours */
    false,                      /* warning_given */
    /* output settings: no folder, override screening, positive, no rules */
    { "", true, false, 0 },
    { { 0 } }
};

#undef NCOMP

/* ---------------- Colour model (the stock tiffsep machinery) ---------------- */

static const gs_devn_params *
tiffsep1_devn_params_const(const gx_device *dev)
{
    return &((const tiffsep1_device *)dev)->devn_params;
}

/* The planes of the four process colorants. The raster keeps every
   separation in the plane of its own number, which the page routine reads
   it from; with a SeparationOrder only the process colorants it lists are
   imaged. (The interpreter's order map lists separations by their place in
   the order, so it cannot serve as a colorant-to-plane map.) */
static void
process_planes(const gx_device *dev, int planes[4])
{
    const gs_devn_params *devn = tiffsep1_devn_params_const(dev);
    int k, i;

    for (k = 0; k < 4; k++) {
        bool imaged = devn->num_separation_order_names == 0;

        for (i = 0; i < devn->num_separation_order_names && !imaged; i++)
            imaged = devn->separation_order_map[i] == k;
        planes[k] = imaged && k < dev->color_info.num_components
                        ? k : GX_DEVICE_COLOR_MAX_COMPONENTS;
    }
}

static void
tiffsep1_gray_cs_to_cm(const gx_device *dev, frac gray, frac out[])
{
    int planes[4];

    process_planes(dev, planes);
    gray_cs_to_devn_cm(dev, planes, gray, out);
}

static void
tiffsep1_rgb_cs_to_cm(const gx_device *dev, const gs_gstate *pgs,
                      frac r, frac g, frac b, frac out[])
{
    int planes[4];

    process_planes(dev, planes);
    rgb_cs_to_devn_cm(dev, planes, pgs, r, g, b, out);
}

static void
tiffsep1_cmyk_cs_to_cm(const gx_device *dev,
                       frac c, frac m, frac y, frac k, frac out[])
{
    int planes[4];

    process_planes(dev, planes);
    cmyk_cs_to_devn_cm(dev, planes, c, m, y, k, out);
}

static const gx_cm_color_map_procs tiffsep1_cm_procs = {
    tiffsep1_gray_cs_to_cm,
    tiffsep1_rgb_cs_to_cm,
    tiffsep1_cmyk_cs_to_cm
};

static const gx_cm_color_map_procs *
tiffsep1_get_color_mapping_procs(const gx_device *dev, const gx_device **tdev)
{
    *tdev = dev;
    return &tiffsep1_cm_procs;
}

/* One bit per colorant, colorant 0 in the highest used bit. */
static gx_color_index
tiffsep1_encode_color(gx_device *dev, const gx_color_value colors[])
{
    gx_color_index color = 0;
    int ncomp = dev->color_info.num_components;
    int i;

    for (i = 0; i < ncomp; i++) {
        color <<= 1;
        color |= colors[i] == gx_max_color_value;
    }
    return (color == gx_no_color_index ? color ^ 1 : color);
}

static int
tiffsep1_decode_color(gx_device *dev, gx_color_index color, gx_color_value *out)
{
    int ncomp = dev->color_info.num_components;
    int i;

    for (i = 0; i < ncomp; i++) {
        out[ncomp - i - 1] = (color & 1) ? gx_max_color_value : 0;
        color >>= 1;
    }
    return 0;
}

static int
tiffsep1_update_spot_equivalent_colors(gx_device *dev, const gs_gstate *pgs,
                                       const gs_color_space *pcs)
{
    tiffsep1_device *pdev = (tiffsep1_device *)dev;

    update_spot_equivalent_cmyk_colors(dev, pgs, pcs,
                    &pdev->devn_params, &pdev->equiv_cmyk_colors);
    return 0;
}

static gs_devn_params *
tiffsep1_ret_devn_params(gx_device *dev)
{
    return &((tiffsep1_device *)dev)->devn_params;
}

static int
tiffsep1_get_color_comp_index(gx_device *dev, const char *pname,
                              int name_size, int component_type)
{
    tiffsep1_device *pdev = (tiffsep1_device *)dev;
    int index;

    if (strncmp(pname, "None", name_size) == 0)
        return -1;
    index = devn_get_color_comp_index(dev,
                &pdev->devn_params, &pdev->equiv_cmyk_colors,
                pname, name_size, component_type, ENABLE_AUTO_SPOT_COLORS);
    /* Under a SeparationOrder the stock lookup answers through the order's
       map; the separation's own number is its plane (see process_planes),
       and it is also what a new SeparationOrder must record. */
    if (index >= 0 && pdev->devn_params.num_separation_order_names > 0) {
        index = check_pcm_and_separation_names(dev, &pdev->devn_params,
                                               pname, name_size, component_type);
        if (index < 0 || index >= dev->color_info.max_components)
            index = GX_DEVICE_COLOR_MAX_COMPONENTS;
    }
    /* Told once: colorants beyond the device's components are painted
       through their CMYK equivalents. */
    if (index < 0 && component_type == SEPARATION_NAME &&
        !pdev->warning_given &&
        pdev->devn_params.num_separation_order_names == 0) {
        dmlprintf(dev->memory, "**** Max spot colorants reached.\n");
        dmlprintf(dev->memory, "**** Some colorants will be converted to equivalent CMYK values.\n");
        pdev->warning_given = true;
    }
    return index;
}

static int
tiffsep1_spec_op(gx_device *dev, int op, void *data, int datasize)
{
    if (op == gxdso_supports_devn || op == gxdso_skip_icc_component_validation)
        return true;
    return gdev_prn_dev_spec_op(dev, op, data, datasize);
}

/* ---------------- Parameters ---------------- */

static int
tiffsep1_get_params(gx_device *pdev, gs_param_list *plist)
{
    tiffsep1_device *tfdev = (tiffsep1_device *)pdev;
    int code = gdev_prn_get_params(pdev, plist);

    if (code < 0)
        return code;
    code = devn_get_params(pdev, plist, &tfdev->devn_params, &tfdev->equiv_cmyk_colors);
    if (code < 0)
        return code;
    if ((code = param_write_int(plist, "MaxSpots", &tfdev->max_spots)) < 0 ||
        (code = orvo_get_page_limit_params(plist, &tfdev->page_limit)) < 0)
        return code;
    return orvo_get_output_params(plist);
}

static int
tiffsep1_put_params(gx_device *pdev, gs_param_list *plist)
{
    tiffsep1_device *tfdev = (tiffsep1_device *)pdev;
    int max_spots = tfdev->max_spots;
    int code = orvo_put_output_params(pdev, plist, &tfdev->output);

    if (code < 0 || (code = orvo_put_page_limit_params(pdev, plist, &tfdev->page_limit)) < 0)
        return code;
    switch (code = param_read_int(plist, "MaxSpots", &max_spots)) {
        case 0:
            if (max_spots < 0 || max_spots > GS_CLIENT_COLOR_MAX_COMPONENTS - 4) {
                param_signal_error(plist, "MaxSpots", gs_error_rangecheck);
                return_error(gs_error_rangecheck);
            }
            tfdev->max_spots = max_spots;
            break;
        case 1:
            break;
        default:
            param_signal_error(plist, "MaxSpots", code);
            return code;
    }
    return devn_printer_put_params(pdev, plist, &tfdev->devn_params, &tfdev->equiv_cmyk_colors);
}

/* ---------------- Opening and closing ---------------- */

static int
tiffsep1_prn_open(gx_device *pdev)
{
    tiffsep1_device *tfdev = (tiffsep1_device *)pdev;
    gs_devn_params *devn = &tfdev->devn_params;
    int code, k;

    tiff_set_handlers();
    tfdev->warning_given = false;
    if (devn->page_spot_colors >= 0) {
        /* A PDF page says how many spot colours it uses. */
        pdev->color_info.num_components =
            devn->page_spot_colors + devn->num_std_colorant_names;
        if (pdev->color_info.num_components > pdev->color_info.max_components)
            pdev->color_info.num_components = pdev->color_info.max_components;
    } else {
        /* PostScript: room for the process colorants and the spot colours
           that a page may bring. */
        int num_comp = devn->max_separations > 0
                           ? devn->max_separations
                           : tfdev->max_spots + devn->num_std_colorant_names;

        if (num_comp > GS_CLIENT_COLOR_MAX_COMPONENTS)
            num_comp = GS_CLIENT_COLOR_MAX_COMPONENTS;
        pdev->color_info.num_components = num_comp;
        pdev->color_info.max_components = num_comp;
    }
    if (devn->num_separation_order_names == 0)
        for (k = 0; k < GS_CLIENT_COLOR_MAX_COMPONENTS; k++)
            devn->separation_order_map[k] = k;
    pdev->color_info.depth = bpc_to_depth(pdev->color_info.num_components,
                                          devn->bitspercomponent);
    pdev->color_info.separable_and_linear = GX_CINFO_SEP_LIN;
    code = gdev_prn_open_planar(pdev, true);
    while (pdev->child)
        pdev = pdev->child;
    ((gx_device_printer *)pdev)->file = NULL;
    pdev->icc_struct->supports_devn = true;
    return code;
}

static void
close_separation_files(tiffsep1_device *tfdev, bool end_page)
{
    int i;

    for (i = 0; i < GX_DEVICE_COLOR_MAX_COMPONENTS; i++)
        orvo_tiff_close((gx_device_printer *)tfdev, &tfdev->sep_files[i], end_page);
}

static int
tiffsep1_prn_close(gx_device *pdev)
{
    int code = gdev_prn_close(pdev);

    close_separation_files((tiffsep1_device *)pdev, false);
    return code;
}

/* ---------------- Separations of a page ---------------- */

/* The separations a page writes, in output order, by number (process
   colorants 0-3, spots from 4): the SeparationOrder when one is set, else
   every colorant that the components hold. The interpreter keeps, for each
   place of the order, the number of the separation named there; a place
   naming no known separation is left out. Returns the count. */
static int
list_output_separations(const tiffsep1_device *tfdev, short *sep_nums)
{
    const gs_devn_params *devn = &tfdev->devn_params;
    int known = devn->num_std_colorant_names + devn->separations.num_separations;
    int count = 0, i;

    if (devn->num_separation_order_names > 0) {
        for (i = 0; i < devn->num_separation_order_names &&
                    count < GX_DEVICE_COLOR_MAX_COMPONENTS; i++) {
            int sep_num = devn->separation_order_map[i];

            if (sep_num >= 0 && sep_num < known)
                sep_nums[count++] = sep_num;
        }
        return count;
    }
    if (known > tfdev->color_info.num_components)
        known = tfdev->color_info.num_components;
    for (i = 0; i < known; i++)
        sep_nums[i] = i;
    return known;
}

/* The separation's name as a C string, cut to the length of a rule name.
   In a file name each character that would break it becomes "_": a "/",
   which would make the name a path, and every control character (a line
   end, an escape: bytes below 0x20 and 0x7F, and the UTF-8 characters
   U+0080 to U+009F), which break every list and log line that shows the
   name, as job folder names have none. The rules are matched against the
   name as the job gives it. */
static void
separation_name(const tiffsep1_device *tfdev, int sep_num, char *name,
                bool for_file)
{
    const gs_devn_params *devn = &tfdev->devn_params;
    int i, size, n = 0;
    const byte *data;

    if (sep_num < devn->num_std_colorant_names) {
        strcpy(name, devn->std_colorant_names[sep_num]);
        return;
    }
    data = devn->separations.names[sep_num - devn->num_std_colorant_names].data;
    size = devn->separations.names[sep_num - devn->num_std_colorant_names].size;
    if (size > ORVO_SEP_NAME_SIZE - 1)
        size = ORVO_SEP_NAME_SIZE - 1;
    for (i = 0; i < size; i++) {
        if (!for_file)
            name[n++] = data[i];
        else if (data[i] == '/' || data[i] < 0x20 || data[i] == 0x7F)
            name[n++] = '_';
        else if (data[i] == 0xC2 && i + 1 < size && data[i + 1] >= 0x80 &&
                 data[i + 1] <= 0x9F) {
            name[n++] = '_';
            i++;
        } else
            name[n++] = data[i];
    }
    name[n] = 0;
}

/* Everything the page routine tracks per separation. */
typedef struct page_separation_s {
    int mode;
    bool empty;                 /* no ink yet, or not wanted */
    char file_name[ORVO_PATH_SIZE];
} page_separation;

static int
separation_file_name(const tiffsep1_device *tfdev, int page, int number,
                     int sep_num, char *file_name)
{
    char name[ORVO_SEP_NAME_SIZE];

    separation_name(tfdev, sep_num, name, true);
    return orvo_build_path(file_name, tfdev->output.output_folder,
                           "Page_%04d/%02d-%s.tif", page + 1, number, name);
}

static int
open_separation_files(tiffsep1_device *tfdev, page_separation *seps,
                      const short *sep_nums, int num_comp, int page,
                      int rows_per_strip)
{
    gx_device_printer *pdev = (gx_device_printer *)tfdev;
    int comp, code;

    for (comp = 0; comp < num_comp; comp++) {
        code = separation_file_name(tfdev, page, comp + 1, sep_nums[comp],
                                    seps[comp].file_name);
        if (code < 0)
            return code;
        if (comp == 0 && (code = orvo_prepare_file_folder(seps[comp].file_name)) < 0)
            return code;
        code = orvo_tiff_open(pdev, seps[comp].file_name, rows_per_strip,
                              &tfdev->sep_files[comp]);
        if (code < 0)
            return code;
    }
    return 0;
}

static bool
line_has_ink(const byte *line, int bytes, byte last_mask)
{
    int i;

    for (i = 0; i < bytes - 1; i++)
        if (line[i])
            return true;
    return (line[bytes - 1] & last_mask) != 0;
}

static void
invert_line(const byte *src, byte *dst, int bytes)
{
    int i;

    for (i = 0; i < bytes; i++)
        dst[i] = ~src[i];
}

/* What the rendering threads read to make a page's separation lines. */
typedef struct separation_lines_s {
    const page_separation *seps;
    const short *sep_nums;
    int num_comp;
    int num_planes;
    bool negative;
    int bytes;                  /* of a 1-bit line */
    byte last_mask;             /* the pixels of its last byte */
    uint raster;                /* of a line buffer */
    const byte *blank;          /* a line not wanted: blank (or inverted) */
    const byte *no_ink;         /* a separation beyond the rendered planes */
} separation_lines;

/* Fetches raster line `row` of the band as planes and gives each output
   separation its plane: the raster holds each separation in the plane of
   its number, whatever order the files are written in. The scratch holds
   a copy buffer for each plane, then a line for each separation. */
static int
make_separation_lines(const orvo_page_output *page, gx_device *bdev, int row,
                      int y, byte *scratch, byte **lines, bool *inked)
{
    const separation_lines *sl = (const separation_lines *)page->device_data;
    gs_get_bits_params_t params;
    int comp, plane, code;

    params.options = GB_RETURN_POINTER | GB_RETURN_COPY | GB_ALIGN_STANDARD |
                     GB_OFFSET_0 | GB_RASTER_STANDARD | GB_PACKING_PLANAR |
                     GB_COLORS_NATIVE | GB_ALPHA_NONE;
    params.x_offset = 0;
    params.raster = bitmap_raster(bdev->width * page->pdev->color_info.depth);
    for (plane = 0; plane < sl->num_planes; plane++)
        params.data[plane] = scratch + plane * sl->raster;
    code = orvo_get_line(bdev, row, &params);
    if (code < 0)
        return code;
    for (comp = 0; comp < sl->num_comp; comp++) {
        const page_separation *sep = &sl->seps[comp];
        int sep_num = sl->sep_nums[comp];
        byte *line = sep_num < sl->num_planes ? params.data[sep_num] : (byte *)sl->no_ink;

        if (sep->mode == ORVO_MODE_NEVER || (sep->mode != ORVO_MODE_ALWAYS &&
                                             sep->mode != ORVO_MODE_IF_INKED)) {
            line = (byte *)sl->blank;   /* not wanted: blank, deleted after the page */
        } else {
            if (sep->mode == ORVO_MODE_IF_INKED && !inked[comp] &&
                line_has_ink(line, sl->bytes, sl->last_mask))
                inked[comp] = true;
            if (sl->negative) {
                byte *work = scratch + (sl->num_planes + comp) * sl->raster;

                invert_line(line, work, sl->bytes);
                line = work;
            }
        }
        lines[comp] = line;
    }
    return 0;
}

/* Writes the lines of every separation file; a separation of mode 2 that
   got ink is no longer empty. */
static int
write_separation_lines(tiffsep1_device *tfdev, page_separation *seps,
                       const short *sep_nums, int num_comp, int rows_per_strip)
{
    gx_device_printer *pdev = (gx_device_printer *)tfdev;
    gs_memory_t *mem = pdev->memory;
    int width = pdev->width;
    uint raster = bitmap_raster(width);
    separation_lines sl;
    orvo_page_output page;
    bool inked[GX_DEVICE_COLOR_MAX_COMPONENTS];
    byte *blank = gs_alloc_bytes(mem, raster, "tiffsep1 blank line");
    byte *no_ink = gs_alloc_bytes(mem, raster, "tiffsep1 line without ink");
    int comp, code = 0;

    if (blank == NULL || no_ink == NULL)
        code = gs_note_error(gs_error_VMerror);
    if (code >= 0) {
        sl.seps = seps;
        sl.sep_nums = sep_nums;
        sl.num_comp = num_comp;
        sl.num_planes = pdev->color_info.num_components;
        sl.negative = tfdev->output.negative_print;
        sl.bytes = (width + 7) / 8;
        sl.last_mask = (byte)(0xff << ((8 - width % 8) % 8));
        sl.raster = raster;
        memset(blank, sl.negative ? 0xff : 0, raster);
        memset(no_ink, 0, raster);
        sl.blank = blank;
        sl.no_ink = no_ink;
        page.pdev = pdev;
        page.num_files = num_comp;
        page.files = tfdev->sep_files;
        page.rows_per_strip = rows_per_strip;
        page.make_lines = make_separation_lines;
        /* Every plane gets a copy buffer: the interpreter may copy all. */
        page.scratch_size = (sl.num_planes + num_comp) * raster;
        page.device_data = &sl;
        page.inked = inked;
        code = orvo_write_page(&page);
    }
    for (comp = 0; comp < num_comp && code >= 0; comp++)
        if (seps[comp].mode == ORVO_MODE_IF_INKED && inked[comp])
            seps[comp].empty = false;
    gs_free_object(mem, blank, "tiffsep1 blank line");
    gs_free_object(mem, no_ink, "tiffsep1 line without ink");
    return code;
}

/* Ends the files, deletes those of empty separations and renumbers the
   rest 01, 02, ... in their order. */
static int
finish_separation_files(tiffsep1_device *tfdev, page_separation *seps,
                        const short *sep_nums, int num_comp, int page)
{
    gx_device_printer *pdev = (gx_device_printer *)tfdev;
    char kept_name[ORVO_PATH_SIZE];
    int comp, kept = 0, code = 0;

    for (comp = 0; comp < num_comp; comp++) {
        int close_code = orvo_tiff_close(pdev, &tfdev->sep_files[comp], true);

        if (code == 0 && close_code < 0)
            code = close_code;
    }
    if (code < 0)
        return code;
    for (comp = 0; comp < num_comp; comp++) {
        if (seps[comp].empty) {
            unlink(seps[comp].file_name);
            continue;
        }
        kept++;
        if (kept == comp + 1)
            continue;
        code = separation_file_name(tfdev, page, kept, sep_nums[comp], kept_name);
        if (code < 0)
            return code;
        if (rename(seps[comp].file_name, kept_name) != 0)
            return_error(gs_error_ioerror);
    }
    return 0;
}

/* A page cut short by a stop leaves none of its files behind: half a page
   must not pass for one. */
static void
remove_separation_files(const page_separation *seps, int num_comp)
{
    int comp;

    for (comp = 0; comp < num_comp; comp++)
        if (seps[comp].file_name[0] != 0)
            unlink(seps[comp].file_name);
}

static void
decide_separation_modes(const tiffsep1_device *tfdev, page_separation *seps,
                        const short *sep_nums, int num_comp)
{
    char name[ORVO_SEP_NAME_SIZE];
    int comp;

    for (comp = 0; comp < num_comp; comp++) {
        separation_name(tfdev, sep_nums[comp], name, false);
        seps[comp].mode = orvo_separation_mode(&tfdev->output, name);
        seps[comp].empty = seps[comp].mode != ORVO_MODE_ALWAYS;
    }
}

static int
tiffsep1_print_page(gx_device_printer *pdev, gp_file *file)
{
    tiffsep1_device *tfdev = (tiffsep1_device *)pdev;
    int page = pdev->PageCount;
    short sep_nums[GX_DEVICE_COLOR_MAX_COMPONENTS] = { 0 };
    int num_comp = list_output_separations(tfdev, sep_nums);
    page_separation *seps;
    int rows_per_strip, code;

    orvo_report_page_begin((gx_device *)pdev, page, pdev->width, pdev->height);
    seps = (page_separation *)gs_alloc_bytes(pdev->memory,
                                             sizeof(page_separation) * max(num_comp, 1),
                                             "tiffsep1 page separations");
    if (seps == NULL)
        return_error(gs_error_VMerror);
    memset(seps, 0, sizeof(page_separation) * max(num_comp, 1));
    decide_separation_modes(tfdev, seps, sep_nums, num_comp);
    rows_per_strip = orvo_tiff_rows_per_strip(pdev->width);
    code = open_separation_files(tfdev, seps, sep_nums, num_comp, page, rows_per_strip);
    if (code >= 0)
        code = write_separation_lines(tfdev, seps, sep_nums, num_comp, rows_per_strip);
    if (code >= 0)
        code = finish_separation_files(tfdev, seps, sep_nums, num_comp, page);
    else {
        close_separation_files(tfdev, false);   /* what was written stays, */
        if (code == gs_error_interrupt)         /* unless the job was stopped */
            remove_separation_files(seps, num_comp);
    }
    gs_free_object(pdev->memory, seps, "tiffsep1 page separations");
    if (code >= 0)
        orvo_report_page_end((gx_device *)pdev, page);
    return code;
}
