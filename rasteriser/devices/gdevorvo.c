/* What the output devices of orvoGhostscript share: output settings,
 * output folders, 1-bit CCITT G4 TIFF files and progress marker lines.
 */

#define _GNU_SOURCE     /* nftw's flags */

#include "stdint_.h"
#include "gdevorvo.h"

#include <errno.h>
#include <ftw.h>
#include <stdarg.h>
#include "stat_.h"
#include "string_.h"
#include "unistd_.h"
#include "gp.h"
#include "gpcheck.h"
#include "gserrors.h"
#include "gslibctx.h"
#include "gsparam.h"
#include "gstiffio.h"
#include "gxclist.h"

/* Uncompressed bytes that one TIFF strip may hold. */
#define ORVO_MAX_STRIP_BYTES 32768

/* ---------------- Device parameters ---------------- */

int
orvo_get_output_folder_param(gs_param_list *plist)
{
    gs_param_string folder;

    param_string_from_string(folder, ORVO_DUMMY_FOLDER);
    return param_write_string(plist, "OutputFolder", &folder);
}

int
orvo_get_bool_param(gs_param_list *plist, const char *name, bool reported)
{
    return param_write_bool(plist, name, &reported);
}

int
orvo_get_separation_rules_param(gs_param_list *plist)
{
    static const char *const reported[2] = { ORVO_OTHER_COLORS, "1" };
    gs_param_string strings[2];
    gs_param_string_array rules;
    int i;

    for (i = 0; i < 2; i++)
        param_string_from_string(strings[i], reported[i]);
    rules.data = strings;
    rules.size = 2;
    rules.persistent = false;
    return param_write_string_array(plist, "SeparationsOutput", &rules);
}

int
orvo_get_output_params(gs_param_list *plist)
{
    int code;

    if ((code = orvo_get_output_folder_param(plist)) < 0 ||
        (code = orvo_get_separation_rules_param(plist)) < 0 ||
        (code = orvo_get_bool_param(plist, "OverrideScreening", true)) < 0 ||
        (code = orvo_get_bool_param(plist, "NegativePrint", false)) < 0)
        return code;
    return 0;
}

static int
refuse_param(gs_param_list *plist, const char *name, int code)
{
    param_signal_error(plist, name, code);
    return code;
}

/* Once the interpreter's path control is active a job is running: it may
   only move the output to a folder it is allowed to write into, so that a
   job cannot make the device create, empty or fill folders elsewhere. */
static bool
folder_writing_permitted(const gs_memory_t *mem, const char *folder)
{
    char inside[ORVO_PATH_SIZE];

    if (!gs_is_path_control_active(mem))
        return true;
    /* The first page folder stands for everything written below it. */
    if (orvo_build_path(inside, folder, "Page_0001") < 0)
        return false;
    return gp_validate_path(mem, inside, "w") == 0;
}

int
orvo_put_output_folder_param(gx_device *dev, gs_param_list *plist,
                             char folder[ORVO_PATH_SIZE])
{
    const char *name = "OutputFolder";
    char value[ORVO_PATH_SIZE];
    gs_param_string s;
    int code = param_read_string(plist, name, &s);

    if (code == 1)
        return 0;
    if (code < 0)
        return refuse_param(plist, name, code);
    if (s.size >= ORVO_PATH_SIZE) {
        emprintf2(dev->memory, "**** OutputFolder of %u bytes refused: at most %d.\n",
                  s.size, ORVO_PATH_SIZE - 1);
        return refuse_param(plist, name, gs_note_error(gs_error_rangecheck));
    }
    memcpy(value, s.data, s.size);
    value[s.size] = 0;
    if (value[0] == 0 || strcmp(value, ORVO_DUMMY_FOLDER) == 0)
        return 0;
    if (!folder_writing_permitted(dev->memory, value)) {
        emprintf1(dev->memory,
                  "**** OutputFolder %s refused: the job may not write there.\n",
                  value);
        return refuse_param(plist, name,
                            gs_note_error(gs_error_invalidfileaccess));
    }
    strcpy(folder, value);
    return 0;
}

int
orvo_put_bool_param(gs_param_list *plist, const char *name, bool *value)
{
    int code = param_read_bool(plist, name, value);

    if (code < 0)
        return refuse_param(plist, name, code);
    return 0;
}

/* Reads an array of (name, mode digit) string pairs. A trailing single
   string is ignored; the rules change only when the whole array is good. */
int
orvo_put_separation_rules_param(gx_device *dev, gs_param_list *plist,
                                orvo_output_settings *settings)
{
    const char *name = "SeparationsOutput";
    gs_param_string_array strings;
    int code = param_read_string_array(plist, name, &strings);
    int pairs, i;

    if (code == 1)
        return 0;
    if (code < 0)
        return refuse_param(plist, name, code);
    pairs = strings.size / 2;
    if (pairs > ORVO_MAX_SEP_RULES)
        pairs = ORVO_MAX_SEP_RULES;
    for (i = 0; i < pairs; i++) {
        if (strings.data[2 * i].size >= ORVO_SEP_NAME_SIZE) {
            emprintf2(dev->memory,
                      "**** SeparationsOutput name of %u bytes refused: at most %d.\n",
                      strings.data[2 * i].size, ORVO_SEP_NAME_SIZE - 1);
            return refuse_param(plist, name, gs_note_error(gs_error_rangecheck));
        }
    }
    for (i = 0; i < pairs; i++) {
        const gs_param_string *rule_name = &strings.data[2 * i];
        const gs_param_string *mode = &strings.data[2 * i + 1];
        orvo_sep_rule *rule = &settings->rules[i];

        memcpy(rule->name, rule_name->data, rule_name->size);
        rule->name[rule_name->size] = 0;
        rule->mode = (mode->size > 0 ? mode->data[0] : 0) - '0';
    }
    settings->rule_count = pairs;
    return 0;
}

int
orvo_put_output_params(gx_device *dev, gs_param_list *plist,
                       orvo_output_settings *settings)
{
    int code;

    if ((code = orvo_put_output_folder_param(dev, plist, settings->output_folder)) < 0 ||
        (code = orvo_put_bool_param(plist, "OverrideScreening", &settings->override_screening)) < 0 ||
        (code = orvo_put_bool_param(plist, "NegativePrint", &settings->negative_print)) < 0 ||
        (code = orvo_put_separation_rules_param(dev, plist, settings)) < 0)
        return code;
    return 0;
}

int
orvo_separation_mode(const orvo_output_settings *settings, const char *name)
{
    int other_mode = ORVO_MODE_ALWAYS;
    bool other_found = false;
    int i;

    if (!settings->override_screening)
        return ORVO_MODE_ALWAYS;
    for (i = 0; i < settings->rule_count; i++) {
        const orvo_sep_rule *rule = &settings->rules[i];

        if (strcmp(rule->name, name) == 0)
            return rule->mode;
        if (!other_found && strcmp(rule->name, ORVO_OTHER_COLORS) == 0) {
            other_mode = rule->mode;
            other_found = true;
        }
    }
    /* The "Other colors in job" rule may follow the named ones. */
    return other_mode;
}

/* ---------------- Folders and file names ---------------- */

int
orvo_build_path(char path[ORVO_PATH_SIZE], const char *folder,
                const char *format, ...)
{
    size_t len = strlen(folder);
    va_list args;
    int count;

    if (len >= ORVO_PATH_SIZE - 1)
        return_error(gs_error_rangecheck);
    memcpy(path, folder, len);
    if (len > 0 && folder[len - 1] != '/')
        path[len++] = '/';
    va_start(args, format);
    count = vsnprintf(path + len, ORVO_PATH_SIZE - len, format, args);
    va_end(args);
    if (count < 0 || (size_t)count >= ORVO_PATH_SIZE - len)
        return_error(gs_error_rangecheck);
    return 0;
}

int
orvo_make_folder(const char *path)
{
    struct stat st;
    char parent[ORVO_PATH_SIZE];
    const char *slash;

    if (stat(path, &st) == 0)
        return 0;
    if (mkdir(path, 0777) == 0)
        return 0;
    slash = strrchr(path, '/');
    if (errno != ENOENT || slash == NULL || slash == path ||
        strlen(path) >= ORVO_PATH_SIZE)
        return -1;
    memcpy(parent, path, slash - path);
    parent[slash - path] = 0;
    if (orvo_make_folder(parent) < 0)
        return -1;
    return (mkdir(path, 0777) == 0 || errno == EEXIST) ? 0 : -1;
}

static int
remove_entry(const char *path, const struct stat *st, int type, struct FTW *where)
{
    if (where->level > 0)
        remove(path);   /* a symbolic link is removed itself, never followed */
    return 0;
}

void
orvo_empty_folder(const char *path)
{
    struct stat st;

    /* A folder that is itself a symbolic link is left alone. */
    if (lstat(path, &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    nftw(path, remove_entry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

int
orvo_prepare_file_folder(const char *file_name)
{
    char folder[ORVO_PATH_SIZE];
    const char *slash = strrchr(file_name, '/');

    if (slash == NULL)
        return 0;       /* a bare name lives in the working folder */
    if (slash == file_name)
        return_error(gs_error_invalidfileaccess);
    memcpy(folder, file_name, slash - file_name);
    folder[slash - file_name] = 0;
    if (orvo_make_folder(folder) < 0)
        return_error(gs_error_invalidfileaccess);
    orvo_empty_folder(folder);
    return 0;
}

/* ---------------- TIFF output ---------------- */

int
orvo_tiff_rows_per_strip(int width)
{
    int bytes_per_row = (width + 7) / 8;
    int rows = bytes_per_row > 0 ? ORVO_MAX_STRIP_BYTES / bytes_per_row : 1;

    return rows > 0 ? rows : 1;
}

/* A relative name is anchored to the working folder, so that a leading
   "|" or "%device%" of a folder name is never read as a pipe or device. */
static int
anchor_name(const char *name, char *out, size_t size)
{
    const char *prefix = name[0] == '/' ? "" : "./";

    if (strlen(prefix) + strlen(name) >= size)
        return_error(gs_error_rangecheck);
    strcpy(out, prefix);
    strcat(out, name);
    return 0;
}

/* The interpreter's output-file call reads "%" as a format character, and
   job folders are named after job files ("50%off.ps"): double every "%". */
static int
escape_percent(const char *name, char *out, size_t size)
{
    size_t w = 0;

    for (; *name; name++) {
        if (w + 2 >= size)
            return_error(gs_error_rangecheck);
        if (*name == '%')
            out[w++] = '%';
        out[w++] = *name;
    }
    out[w] = 0;
    return 0;
}

static int
open_output_file(gx_device_printer *pdev, const char *file_name,
                 char *open_name, gp_file **file)
{
    gs_memory_t *mem = pdev->memory;
    char anchored[gp_file_name_sizeof];
    bool permit;
    int code;

    if ((code = anchor_name(file_name, anchored, sizeof(anchored))) < 0 ||
        (code = escape_percent(anchored, open_name, gp_file_name_sizeof)) < 0)
        return code;
    /* The folder was checked when it was set; let the file call pass the
       interpreter's path control for this one file. */
    permit = gp_validate_path(mem, anchored, "w") != 0;
    if (permit && (code = gs_add_control_path(mem, gs_permit_file_writing, anchored)) < 0)
        return code;
    code = gx_device_open_output_file((gx_device *)pdev, open_name, true, true, file);
    if (permit)
        gs_remove_control_path(mem, gs_permit_file_writing, anchored);
    return code;
}

static void
set_tiff_fields(gx_device_printer *pdev, TIFF *tif, int rows_per_strip)
{
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_GROUP4OPTIONS, 0);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows_per_strip);
}

int
orvo_tiff_open(gx_device_printer *pdev, const char *file_name,
               int rows_per_strip, orvo_tiff *out)
{
    gs_memory_t *mem = pdev->memory->non_gc_memory;
    int save_depth = pdev->color_info.depth;
    int save_components = pdev->color_info.num_components;
    int code;

    memset(out, 0, sizeof(*out));
    out->open_name = (char *)gs_alloc_bytes(mem, gp_file_name_sizeof, "orvo_tiff_open");
    if (out->open_name == NULL)
        return_error(gs_error_VMerror);
    code = open_output_file(pdev, file_name, out->open_name, &out->file);
    if (code < 0) {
        out->file = NULL;
        orvo_tiff_close(pdev, out, false);
        return code;
    }
    out->tif = tiff_from_filep(pdev, file_name, out->file, ARCH_IS_BIG_ENDIAN, false);
    if (out->tif == NULL) {
        orvo_tiff_close(pdev, out, false);
        return_error(gs_error_ioerror);
    }
    out->rows_per_strip = rows_per_strip;
    /* Presented as a 1-bit device, the standard directory carries no ICC
       profile and describes one bit per pixel. */
    pdev->color_info.depth = 1;
    pdev->color_info.num_components = 1;
    code = tiff_set_fields_for_printer(pdev, out->tif, 1, 0, true);
    pdev->color_info.depth = save_depth;
    pdev->color_info.num_components = save_components;
    if (code < 0) {
        orvo_tiff_close(pdev, out, false);
        return code;
    }
    set_tiff_fields(pdev, out->tif, out->rows_per_strip);
    return 0;
}

int
orvo_tiff_close(gx_device_printer *pdev, orvo_tiff *t, bool end_page)
{
    int code = 0;

    if (t->tif != NULL) {
        if (end_page && !TIFFWriteDirectory(t->tif))
            code = gs_note_error(gs_error_ioerror);
        TIFFClose(t->tif);      /* leaves the file itself open */
        t->tif = NULL;
    }
    if (t->file != NULL) {
        int close_code = gx_device_close_output_file((gx_device *)pdev,
                                                     t->open_name, t->file);
        if (code == 0 && close_code < 0)
            code = close_code;
        t->file = NULL;
    }
    if (t->open_name != NULL) {
        gs_free_object(pdev->memory->non_gc_memory, t->open_name, "orvo_tiff_close");
        t->open_name = NULL;
    }
    return code;
}

/* ---------------- Pages written band by band ---------------- */

int
orvo_get_line(gx_device *bdev, int row, gs_get_bits_params_t *params)
{
    gs_int_rect rect;

    rect.p.x = 0;
    rect.q.x = bdev->width;
    rect.p.y = row;
    rect.q.y = row + 1;
    return (*dev_proc(bdev, get_bits_rectangle))(bdev, &rect, params);
}

int
orvo_adjust_band_height(const gx_device *dev, int band_height)
{
    int rows_per_strip = orvo_tiff_rows_per_strip(dev->width);

    if (band_height < rows_per_strip)
        return band_height;
    return band_height - band_height % rows_per_strip;
}

int
orvo_page_rows_per_strip(gx_device_printer *pdev)
{
    int rows = orvo_tiff_rows_per_strip(pdev->width);
    int band_height;

    if (!PRINTER_IS_CLIST(pdev))
        return rows;
    band_height = clist_band_height(&((gx_device_clist *)pdev)->common);
    if (band_height <= 0)
        return rows;
    /* The band height is normally whole strips already (see
       orvo_adjust_band_height); a band height set by the job may not be. */
    if (rows > band_height)
        rows = band_height;
    while (band_height % rows != 0)
        rows--;
    return rows;
}

/* A TIFF file in memory, into which a band's lines are encoded. */
typedef struct memory_file_s {
    gs_memory_t *memory;
    byte *data;
    toff_t size, capacity, position;
} memory_file;

static tmsize_t
memory_file_read(thandle_t handle, void *buffer, tmsize_t count)
{
    memory_file *f = (memory_file *)handle;
    toff_t left = f->position < f->size ? f->size - f->position : 0;

    if ((toff_t)count > left)
        count = (tmsize_t)left;
    memcpy(buffer, f->data + f->position, count);
    f->position += count;
    return count;
}

static tmsize_t
memory_file_write(thandle_t handle, void *buffer, tmsize_t count)
{
    memory_file *f = (memory_file *)handle;
    toff_t end = f->position + count;

    if (end > f->capacity) {
        toff_t capacity = max(max(end, f->capacity * 2), 65536);
        byte *data = gs_alloc_bytes(f->memory, capacity, "orvo band file");

        if (data == NULL)
            return -1;
        memcpy(data, f->data, f->size);
        gs_free_object(f->memory, f->data, "orvo band file");
        f->data = data;
        f->capacity = capacity;
    }
    if (f->position > f->size)
        memset(f->data + f->size, 0, f->position - f->size);
    memcpy(f->data + f->position, buffer, count);
    f->position = end;
    if (end > f->size)
        f->size = end;
    return count;
}

static toff_t
memory_file_seek(thandle_t handle, toff_t offset, int whence)
{
    memory_file *f = (memory_file *)handle;

    if (whence == SEEK_CUR)
        offset += f->position;
    else if (whence == SEEK_END)
        offset += f->size;
    f->position = offset;
    return offset;
}

static int
memory_file_close(thandle_t handle)
{
    return 0;
}

static toff_t
memory_file_size(thandle_t handle)
{
    return ((memory_file *)handle)->size;
}

static int
memory_file_map(thandle_t handle, void **base, toff_t *size)
{
    return 0;
}

static void
memory_file_unmap(thandle_t handle, void *base, toff_t size)
{
}

/* The encoded strips of one file for one band. */
typedef struct band_strips_s {
    memory_file file;
    int count;
    uint64_t *offsets;          /* in the memory file */
    uint64_t *sizes;
} band_strips;

/* What one rendering thread makes of the band it renders. */
typedef struct band_output_s {
    gs_memory_t *memory;
    int first_row, rows;        /* of the page */
    int max_strips;
    byte *scratch;
    byte **lines;
    bool *inked;
    band_strips *strips;        /* one for each file */
} band_output;

static void
free_band_output(void *arg, gx_device *dev, gs_memory_t *mem, void *buffer)
{
    const orvo_page_output *page = (const orvo_page_output *)arg;
    band_output *band = (band_output *)buffer;
    int f;

    if (band == NULL)
        return;
    if (band->strips != NULL) {
        for (f = 0; f < page->num_files; f++) {
            gs_free_object(mem, band->strips[f].file.data, "orvo band file");
            gs_free_object(mem, band->strips[f].offsets, "orvo band strips");
            gs_free_object(mem, band->strips[f].sizes, "orvo band strips");
        }
    }
    gs_free_object(mem, band->strips, "orvo band output");
    gs_free_object(mem, band->inked, "orvo band output");
    gs_free_object(mem, band->lines, "orvo band output");
    gs_free_object(mem, band->scratch, "orvo band output");
    gs_free_object(mem, band, "orvo band output");
}

static int
init_band_output(void *arg, gx_device *dev, gs_memory_t *mem, int width,
                 int height, void **buffer)
{
    const orvo_page_output *page = (const orvo_page_output *)arg;
    int files = max(page->num_files, 1);
    band_output *band = (band_output *)gs_alloc_bytes(mem, sizeof(band_output),
                                                      "orvo band output");
    int f;

    *buffer = band;
    if (band == NULL)
        return_error(gs_error_VMerror);
    memset(band, 0, sizeof(*band));
    band->memory = mem;
    band->max_strips = (height + page->rows_per_strip - 1) / page->rows_per_strip;
    band->scratch = gs_alloc_bytes(mem, max(page->scratch_size, 1), "orvo band output");
    band->lines = (byte **)gs_alloc_bytes(mem, files * sizeof(byte *), "orvo band output");
    band->inked = (bool *)gs_alloc_bytes(mem, files * sizeof(bool), "orvo band output");
    band->strips = (band_strips *)gs_alloc_bytes(mem, files * sizeof(band_strips),
                                                 "orvo band output");
    if (band->scratch == NULL || band->lines == NULL || band->inked == NULL ||
        band->strips == NULL)
        goto no_memory;
    memset(band->strips, 0, files * sizeof(band_strips));
    for (f = 0; f < page->num_files; f++) {
        band_strips *strips = &band->strips[f];

        strips->file.memory = mem;
        strips->offsets = (uint64_t *)gs_alloc_bytes(mem, band->max_strips * sizeof(uint64_t),
                                                     "orvo band strips");
        strips->sizes = (uint64_t *)gs_alloc_bytes(mem, band->max_strips * sizeof(uint64_t),
                                                   "orvo band strips");
        if (strips->offsets == NULL || strips->sizes == NULL)
            goto no_memory;
    }
    return 0;

no_memory:
    free_band_output(arg, dev, mem, band);
    *buffer = NULL;
    return_error(gs_error_VMerror);
}

/* A TIFF in memory with the fields of the page's files and the band's
   height. */
static TIFF *
open_band_tiff(const orvo_page_output *page, memory_file *file, int rows)
{
    TIFF *tif;

    file->size = file->position = 0;
    tif = TIFFClientOpen("band", "w", (thandle_t)file, memory_file_read,
                         memory_file_write, memory_file_seek, memory_file_close,
                         memory_file_size, memory_file_map, memory_file_unmap);
    if (tif == NULL)
        return NULL;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, page->pdev->width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, rows);
    set_tiff_fields(page->pdev, tif, page->rows_per_strip);
    return tif;
}

/* Takes the strips out of a band's TIFF in memory and closes it. */
static int
close_band_tiff(TIFF *tif, band_strips *strips, int max_strips)
{
    uint64_t *offsets = NULL, *sizes = NULL;
    int code = 0;

    strips->count = TIFFNumberOfStrips(tif);
    if (!TIFFFlushData(tif) ||
        !TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &offsets) ||
        !TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &sizes) ||
        strips->count > max_strips)
        code = gs_note_error(gs_error_ioerror);
    else {
        memcpy(strips->offsets, offsets, strips->count * sizeof(uint64_t));
        memcpy(strips->sizes, sizes, strips->count * sizeof(uint64_t));
    }
    TIFFCleanup(tif);
    return code;
}

/* Makes the lines of the band's rows and encodes them into strips; the
   band's first row is line bdev_row of bdev. */
static int
encode_band(const orvo_page_output *page, band_output *band, gx_device *bdev,
            int bdev_row)
{
    TIFF *tifs[GX_DEVICE_COLOR_MAX_COMPONENTS];
    int f, row, code = 0;

    for (f = 0; f < page->num_files; f++) {
        band->inked[f] = false;
        tifs[f] = NULL;
    }
    for (f = 0; f < page->num_files && code >= 0; f++) {
        tifs[f] = open_band_tiff(page, &band->strips[f].file, band->rows);
        if (tifs[f] == NULL)
            code = gs_note_error(gs_error_VMerror);
    }
    for (row = 0; row < band->rows && code >= 0; row++) {
        code = page->make_lines(page, bdev, bdev_row + row, band->first_row + row,
                                band->scratch, band->lines, band->inked);
        for (f = 0; f < page->num_files && code >= 0; f++)
            if (TIFFWriteScanline(tifs[f], band->lines[f], row, 0) < 0)
                code = gs_note_error(gs_error_ioerror);
    }
    for (f = 0; f < page->num_files; f++) {
        if (tifs[f] == NULL)
            continue;
        if (code >= 0)
            code = close_band_tiff(tifs[f], &band->strips[f], band->max_strips);
        else
            TIFFCleanup(tifs[f]);
    }
    return code;
}

/* process_fn: on a rendering thread, the band that bdev holds. */
static int
process_band(void *arg, gx_device *dev, gx_device *bdev, const gs_int_rect *rect,
             void *buffer)
{
    band_output *band = (band_output *)buffer;

    band->first_row = rect->p.y;
    band->rows = rect->q.y - rect->p.y;
    return encode_band((const orvo_page_output *)arg, band, bdev, 0);
}

/* output_fn: on the interpreter's thread, band after band in page order. */
static int
output_band(void *arg, gx_device *dev, void *buffer)
{
    orvo_page_output *page = (orvo_page_output *)arg;
    band_output *band = (band_output *)buffer;
    int first_strip = band->first_row / page->rows_per_strip;
    int f, s, y;

    for (f = 0; f < page->num_files; f++) {
        band_strips *strips = &band->strips[f];

        for (s = 0; s < strips->count; s++) {
            if (TIFFWriteRawStrip(page->files[f].tif, first_strip + s,
                                  strips->file.data + strips->offsets[s],
                                  (tmsize_t)strips->sizes[s]) < 0)
                return_error(gs_error_ioerror);
        }
        page->inked[f] |= band->inked[f];
    }
    for (y = band->first_row; y < band->first_row + band->rows; y++)
        orvo_report_line_written((gx_device *)page->pdev, y, page->rows_per_strip,
                                 page->pdev->height);
    /* A stop asked for while a page is written ends it here, band by band,
       not only when the page is done. */
    if (gp_check_interrupts(page->pdev->memory) != 0)
        return_error(gs_error_interrupt);
    return 0;
}

/* A page rendered in memory: in pieces of whole strips on this thread, so
   that progress is reported as it goes. */
static int
write_page_in_memory(orvo_page_output *page)
{
    gx_device_printer *pdev = page->pdev;
    int rows = page->rows_per_strip * max(1, 256 / page->rows_per_strip);
    void *buffer;
    band_output *band;
    int y, code;

    code = init_band_output(page, (gx_device *)pdev, pdev->memory->non_gc_memory,
                            pdev->width, rows, &buffer);
    if (code < 0)
        return code;
    band = (band_output *)buffer;
    for (y = 0; y < pdev->height && code >= 0; y += rows) {
        band->first_row = y;
        band->rows = min(rows, pdev->height - y);
        code = encode_band(page, band, (gx_device *)pdev, y);
        if (code >= 0)
            code = output_band(page, (gx_device *)pdev, band);
    }
    free_band_output(page, (gx_device *)pdev, pdev->memory->non_gc_memory, band);
    return code;
}

int
orvo_write_page(orvo_page_output *page)
{
    gx_device_printer *pdev = page->pdev;
    gx_process_page_options_t options = { 0 };
    int f;

    for (f = 0; f < page->num_files; f++)
        page->inked[f] = false;
    if (!PRINTER_IS_CLIST(pdev))
        return write_page_in_memory(page);
    /* The interpreter starts rendering threads only for devices that print
       in the background (BGPrint); these devices print in the foreground,
       with the page's progress reported as it is written. */
    if (pdev->num_render_threads_requested > 0)
        clist_enable_multi_thread_render((gx_device *)pdev);
    options.init_buffer_fn = init_band_output;
    options.free_buffer_fn = free_band_output;
    options.process_fn = process_band;
    options.output_fn = output_band;
    options.arg = page;
    return dev_proc(pdev, process_page)((gx_device *)pdev, &options);
}

/* ---------------- Progress marker lines ---------------- */

/* Each marker goes to the error output in one piece, so that the
   front-end sees it at the start of one chunk. */

void
orvo_report_page_begin(const gx_device *dev, int page, int width, int height)
{
    errprintf(dev->memory, "%%%%TWORVOBEGINPAGE: %d %d %d\n", page, width, height);
}

void
orvo_report_line_written(const gx_device *dev, int y, int rows_per_strip,
                         int height)
{
    int lines_done = y + 1;
    bool strip_ends = lines_done % rows_per_strip == 0 || lines_done == height;

    if (y % 10 == 0)
        errprintf(dev->memory, "%%%%TWORVOOUTLINE: %d\n", y);
    if (strip_ends && lines_done % 10 == 0)
        errprintf(dev->memory, "%%%%TWORVOOUTLINE: %d\n", lines_done);
}

void
orvo_report_page_end(const gx_device *dev, int page)
{
    errprintf(dev->memory, "%%%%TWORVOENDPAGE: %d\n", page);
}
