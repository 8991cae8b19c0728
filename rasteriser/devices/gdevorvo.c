/* What the output devices of orvoGhostscript share: output settings,
 * output folders, 1-bit CCITT G4 TIFF files and progress marker lines.
 */

#define _GNU_SOURCE     /* nftw's flags */

#include "stdint_.h"
#include "gdevorvo.h"

#include <errno.h>
#include <ftw.h>
#include <stdarg.h>
#include "math_.h"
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
#include "gdevorvomark.h"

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

/* ---------------- The largest page ---------------- */

int
orvo_get_page_limit_params(gs_param_list *plist, const orvo_page_limit *limit)
{
    float width = limit->width, height = limit->height;
    int code;

    if ((code = param_write_float(plist, "MaxPageWidth", &width)) < 0 ||
        (code = param_write_float(plist, "MaxPageHeight", &height)) < 0)
        return code;
    return 0;
}

/* A limit value: changed only before a job runs, like the output folder.
   A device without one (0) takes one at any time: the interpreter makes
   each rendering thread's device from the bare prototype and hands it the
   running device's parameters, and a job that sets a limit itself only
   narrows its own pages. */
static int
put_limit_value(gx_device *dev, gs_param_list *plist, const char *name, float *value)
{
    float requested = *value;
    int code = param_read_float(plist, name, &requested);

    if (code == 1 || (code == 0 && requested == *value))
        return 0;
    if (code < 0)
        return refuse_param(plist, name, code);
    if (*value > 0 && gs_is_path_control_active(dev->memory)) {
        emprintf1(dev->memory, "**** %s refused: the job may not change it.\n", name);
        return refuse_param(plist, name, gs_note_error(gs_error_invalidaccess));
    }
    if (requested < 0)
        return refuse_param(plist, name, gs_note_error(gs_error_rangecheck));
    *value = requested;
    return 0;
}

/* The page size in points that the parameters ask for; false when they
   leave it as it is. */
static bool
requested_page_size(gx_device *dev, gs_param_list *plist, float size[2])
{
    gs_param_float_array media;
    gs_param_float_array resolution;
    gs_param_int_array pixels;
    const float *dpi = dev->HWResolution;

    if (param_read_float_array(plist, ".MediaSize", &media) == 0 && media.size == 2) {
        size[0] = media.data[0], size[1] = media.data[1];
        return true;
    }
    if (param_read_float_array(plist, "PageSize", &media) == 0 && media.size == 2) {
        size[0] = media.data[0], size[1] = media.data[1];
        return true;
    }
    if (param_read_int_array(plist, "HWSize", &pixels) != 0 || pixels.size != 2)
        return false;
    if (param_read_float_array(plist, "HWResolution", &resolution) == 0 &&
        resolution.size == 2 && resolution.data[0] > 0 && resolution.data[1] > 0)
        dpi = resolution.data;
    size[0] = pixels.data[0] * 72.0 / dpi[0];
    size[1] = pixels.data[1] * 72.0 / dpi[1];
    return true;
}

/* Whether a page fits the limit one way round or the other; half a point
   is left for the rounding of sizes given in other units. */
static bool
page_fits(const orvo_page_limit *limit, const float size[2])
{
    const double slack = 0.5;
    double w = limit->width + slack, h = limit->height + slack;

    if (limit->width <= 0 || limit->height <= 0)
        return true;
    return (size[0] <= w && size[1] <= h) || (size[0] <= h && size[1] <= w);
}

int
orvo_put_page_limit_params(gx_device *dev, gs_param_list *plist, orvo_page_limit *limit)
{
    float size[2];
    int code;

    if ((code = put_limit_value(dev, plist, "MaxPageWidth", &limit->width)) < 0 ||
        (code = put_limit_value(dev, plist, "MaxPageHeight", &limit->height)) < 0)
        return code;
    /* The interpreter's own default page while it starts is not the job's,
       and a request that keeps the current size (every page-device request
       repeats it) changes nothing. */
    if (!gs_is_path_control_active(dev->memory) || !requested_page_size(dev, plist, size) ||
        (size[0] == dev->MediaSize[0] && size[1] == dev->MediaSize[1]) || page_fits(limit, size))
        return 0;
    orvo_report_page_refused(dev, size[0], size[1]);
    return refuse_param(plist, "PageSize", gs_note_error(gs_error_rangecheck));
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

/* The interpreter's permission entries are patterns with no way to write
   a literal "*": a single "*" matches up to the character after it, so it
   matches a "*" in the name itself, but a run of them means a printf
   number. A run is written as one "*", which still matches the name:
   "a**b" is permitted as "a*b". */
static void
permission_pattern(const char *name, char *out)
{
    for (; *name; name++)
        if (*name != '*' || name[1] != '*')
            *out++ = *name;
    *out = 0;
}

static int
open_output_file(gx_device_printer *pdev, const char *file_name,
                 char *open_name, gp_file **file)
{
    gs_memory_t *mem = pdev->memory;
    char anchored[gp_file_name_sizeof];
    char pattern[gp_file_name_sizeof];
    bool permit;
    int code;

    if ((code = anchor_name(file_name, anchored, sizeof(anchored))) < 0 ||
        (code = escape_percent(anchored, open_name, gp_file_name_sizeof)) < 0)
        return code;
    /* The folder was checked when it was set; let the file call pass the
       interpreter's path control for this one file, for the time of the
       call only, when no job code runs. */
    permission_pattern(anchored, pattern);
    permit = gp_validate_path(mem, anchored, "w") != 0;
    if (permit && (code = gs_add_control_path(mem, gs_permit_file_writing, pattern)) < 0)
        return code;
    code = gx_device_open_output_file((gx_device *)pdev, open_name, true, true, file);
    if (permit)
        gs_remove_control_path(mem, gs_permit_file_writing, pattern);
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

/* A TIFF file in memory, into which lines are encoded. */
typedef struct memory_file_s {
    gs_memory_t *memory;
    byte *data;
    toff_t size, capacity, position;
} memory_file;

/* The first size of a memory file; it grows by doubling, as the encoded
   lines need. */
#define MEMORY_FILE_START_SIZE 4096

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
        toff_t capacity = max(max(end, f->capacity * 2), MEMORY_FILE_START_SIZE);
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

/* Encoded strips of one file. */
typedef struct encoded_strips_s {
    memory_file file;
    int count;
    int max_count;
    uint64_t *offsets;          /* in the memory file */
    uint64_t *sizes;
} encoded_strips;

static void
free_encoded_strips(gs_memory_t *mem, encoded_strips *strips, int num_files)
{
    int f;

    if (strips == NULL)
        return;
    for (f = 0; f < num_files; f++) {
        gs_free_object(mem, strips[f].file.data, "orvo band file");
        gs_free_object(mem, strips[f].offsets, "orvo band strips");
        gs_free_object(mem, strips[f].sizes, "orvo band strips");
    }
    gs_free_object(mem, strips, "orvo band strips");
}

static encoded_strips *
alloc_encoded_strips(gs_memory_t *mem, int num_files, int max_count)
{
    encoded_strips *strips =
        (encoded_strips *)gs_alloc_bytes(mem, max(num_files, 1) * sizeof(encoded_strips),
                                         "orvo band strips");
    int f;

    if (strips == NULL)
        return NULL;
    memset(strips, 0, max(num_files, 1) * sizeof(encoded_strips));
    for (f = 0; f < num_files; f++) {
        strips[f].file.memory = mem;
        strips[f].max_count = max_count;
        strips[f].offsets = (uint64_t *)gs_alloc_bytes(mem, max_count * sizeof(uint64_t),
                                                       "orvo band strips");
        strips[f].sizes = (uint64_t *)gs_alloc_bytes(mem, max_count * sizeof(uint64_t),
                                                     "orvo band strips");
        if (strips[f].offsets == NULL || strips[f].sizes == NULL) {
            free_encoded_strips(mem, strips, num_files);
            return NULL;
        }
    }
    return strips;
}

/* Begins encoding `rows` lines of each file into strips of the page's
   files' height, each file in a TIFF in memory. */
static int
begin_strips(const orvo_page_output *page, encoded_strips *strips, int rows, TIFF **tifs)
{
    int f;

    for (f = 0; f < page->num_files; f++)
        tifs[f] = NULL;
    for (f = 0; f < page->num_files; f++) {
        memory_file *file = &strips[f].file;

        file->size = file->position = 0;
        tifs[f] = TIFFClientOpen("band", "w", (thandle_t)file, memory_file_read,
                                 memory_file_write, memory_file_seek, memory_file_close,
                                 memory_file_size, memory_file_map, memory_file_unmap);
        if (tifs[f] == NULL)
            return_error(gs_error_VMerror);
        TIFFSetField(tifs[f], TIFFTAG_IMAGEWIDTH, page->pdev->width);
        TIFFSetField(tifs[f], TIFFTAG_IMAGELENGTH, rows);
        set_tiff_fields(page->pdev, tifs[f], page->rows_per_strip);
    }
    return 0;
}

static int
encode_lines(const orvo_page_output *page, TIFF **tifs, byte **lines, int row)
{
    int f;

    for (f = 0; f < page->num_files; f++)
        if (TIFFWriteScanline(tifs[f], lines[f], row, 0) < 0)
            return_error(gs_error_ioerror);
    return 0;
}

/* Takes the strips out of the TIFFs in memory and closes them; when code
   is an error, only closes them. */
static int
end_strips(const orvo_page_output *page, encoded_strips *strips, TIFF **tifs, int code)
{
    int f;

    for (f = 0; f < page->num_files; f++) {
        uint64_t *offsets = NULL, *sizes = NULL;
        encoded_strips *s = &strips[f];

        if (tifs[f] == NULL)
            continue;
        if (code >= 0) {
            s->count = TIFFNumberOfStrips(tifs[f]);
            if (!TIFFFlushData(tifs[f]) ||
                !TIFFGetField(tifs[f], TIFFTAG_STRIPOFFSETS, &offsets) ||
                !TIFFGetField(tifs[f], TIFFTAG_STRIPBYTECOUNTS, &sizes) ||
                s->count > s->max_count)
                code = gs_note_error(gs_error_ioerror);
            else {
                memcpy(s->offsets, offsets, s->count * sizeof(uint64_t));
                memcpy(s->sizes, sizes, s->count * sizeof(uint64_t));
            }
        }
        TIFFCleanup(tifs[f]);
        tifs[f] = NULL;
    }
    return code;
}

/* Writes the strips into the page's files from strip number `first` on. */
static int
write_strips(orvo_page_output *page, const encoded_strips *strips, int first)
{
    int f, s;

    for (f = 0; f < page->num_files; f++)
        for (s = 0; s < strips[f].count; s++)
            if (TIFFWriteRawStrip(page->files[f].tif, first + s,
                                  strips[f].file.data + strips[f].offsets[s],
                                  (tmsize_t)strips[f].sizes[s]) < 0)
                return_error(gs_error_ioerror);
    return 0;
}

/*
 * The page is cut into bands where the interpreter cuts it, and into
 * strips where the TIFF files want them, so a strip may begin in one band
 * and end in the next. The strips that lie wholly in a band are encoded on
 * the thread that renders the band; the lines of a strip the band shares
 * with its neighbours (its head, above its first strip boundary, and its
 * tail, below its last) are kept as they are, gathered in page order and
 * encoded when their strip is complete.
 */

/* What one rendering thread makes of the band it renders. */
typedef struct band_output_s {
    int first_row, rows;        /* of the page */
    int head_rows, strip_rows, tail_rows;
    byte *scratch;
    byte **lines;
    bool *inked;
    encoded_strips *strips;     /* one for each file */
    int max_loose_rows;
    byte *loose;                /* head then tail lines, max_loose_rows a file */
    bool stopped;               /* left unfinished: a stop was asked for */
} band_output;

/* The page being written, with the lines of the strip being gathered. */
typedef struct page_writer_s {
    orvo_page_output *page;
    int line_bytes;             /* of a 1-bit line */
    byte **lines;
    byte *gathered;             /* rows_per_strip lines a file */
    int gathered_rows;
    encoded_strips *strips;     /* the gathered strip encoded */
} page_writer;

static byte *
loose_line(const band_output *band, const page_writer *w, int file, int index)
{
    return band->loose + ((size_t)file * band->max_loose_rows + index) * w->line_bytes;
}

static byte *
gathered_line(const page_writer *w, int file, int index)
{
    return w->gathered + ((size_t)file * w->page->rows_per_strip + index) * w->line_bytes;
}

/* Splits the band's rows into head, whole strips and tail. */
static void
split_band(const page_writer *w, band_output *band, int first_row, int rows)
{
    int strip = w->page->rows_per_strip;
    int end = first_row + rows;
    int head_end = min(end, (first_row + strip - 1) / strip * strip);
    int tail_begin = head_end;

    if (head_end < end)
        tail_begin = end == w->page->pdev->height ? end : end / strip * strip;
    band->first_row = first_row;
    band->rows = rows;
    band->head_rows = head_end - first_row;
    band->strip_rows = tail_begin - head_end;
    band->tail_rows = end - tail_begin;
}

static void
free_band_output(void *arg, gx_device *dev, gs_memory_t *mem, void *buffer)
{
    const page_writer *w = (const page_writer *)arg;
    band_output *band = (band_output *)buffer;

    if (band == NULL)
        return;
    free_encoded_strips(mem, band->strips, w->page->num_files);
    gs_free_object(mem, band->loose, "orvo band output");
    gs_free_object(mem, band->inked, "orvo band output");
    gs_free_object(mem, band->lines, "orvo band output");
    gs_free_object(mem, band->scratch, "orvo band output");
    gs_free_object(mem, band, "orvo band output");
}

static int
init_band_output(void *arg, gx_device *dev, gs_memory_t *mem, int width,
                 int height, void **buffer)
{
    const page_writer *w = (const page_writer *)arg;
    const orvo_page_output *page = w->page;
    int files = max(page->num_files, 1);
    int strip = page->rows_per_strip;
    band_output *band = (band_output *)gs_alloc_bytes(mem, sizeof(band_output),
                                                      "orvo band output");

    *buffer = band;
    if (band == NULL)
        return_error(gs_error_VMerror);
    memset(band, 0, sizeof(*band));
    /* A head and a tail have less than a strip each. */
    band->max_loose_rows = min(height, 2 * (strip - 1));
    band->scratch = gs_alloc_bytes(mem, max(page->scratch_size, 1), "orvo band output");
    band->lines = (byte **)gs_alloc_bytes(mem, files * sizeof(byte *), "orvo band output");
    band->inked = (bool *)gs_alloc_bytes(mem, files * sizeof(bool), "orvo band output");
    band->loose = gs_alloc_bytes(mem, max((size_t)files * band->max_loose_rows * w->line_bytes, 1),
                                 "orvo band output");
    band->strips = alloc_encoded_strips(mem, page->num_files, (height + strip - 1) / strip);
    if (band->scratch == NULL || band->lines == NULL || band->inked == NULL ||
        band->loose == NULL || band->strips == NULL) {
        free_band_output(arg, dev, mem, band);
        *buffer = NULL;
        return_error(gs_error_VMerror);
    }
    return 0;
}

/* Makes the lines of the band's rows: those of its whole strips encoded,
   the others kept. The band's first row is line bdev_row of bdev. */
static int
encode_band(const page_writer *w, band_output *band, gx_device *bdev, int bdev_row)
{
    const orvo_page_output *page = w->page;
    TIFF *tifs[GX_DEVICE_COLOR_MAX_COMPONENTS];
    int strips_end = band->head_rows + band->strip_rows;
    int f, row, code = 0;

    for (f = 0; f < page->num_files; f++) {
        band->inked[f] = false;
        band->strips[f].count = 0;
        tifs[f] = NULL;
    }
    band->stopped = false;
    if (band->strip_rows > 0)
        code = begin_strips(page, band->strips, band->strip_rows, tifs);
    for (row = 0; row < band->rows && code >= 0; row++) {
        /* A stop leaves the band unfinished, without an error of its own:
           on a rendering thread an error would end the page as an unknown
           error, while the band's writing reports the interrupt. */
        if (gp_check_interrupts(page->pdev->memory) != 0) {
            band->stopped = true;
            break;
        }
        code = page->make_lines(page, bdev, bdev_row + row, band->first_row + row,
                                band->scratch, band->lines, band->inked);
        if (code < 0)
            break;
        if (row >= band->head_rows && row < strips_end) {
            code = encode_lines(page, tifs, band->lines, row - band->head_rows);
            continue;
        }
        for (f = 0; f < page->num_files; f++)
            memcpy(loose_line(band, w, f, row < band->head_rows ? row : row - band->strip_rows),
                   band->lines[f], w->line_bytes);
    }
    if (band->stopped) {
        end_strips(page, band->strips, tifs, gs_error_interrupt);     /* only closes */
        return 0;
    }
    return end_strips(page, band->strips, tifs, code);
}

/* Adds kept lines of a band to the strip being gathered, from the band's
   page row y on; a strip complete (or the page) is encoded and written. */
static int
gather_lines(page_writer *w, const band_output *band, int first, int count, int y)
{
    orvo_page_output *page = w->page;
    TIFF *tifs[GX_DEVICE_COLOR_MAX_COMPONENTS];
    int strip = page->rows_per_strip;
    int i, f, row, code;

    for (i = 0; i < count; i++, y++) {
        for (f = 0; f < page->num_files; f++)
            memcpy(gathered_line(w, f, w->gathered_rows), loose_line(band, w, f, first + i),
                   w->line_bytes);
        w->gathered_rows++;
        if ((y + 1) % strip != 0 && y + 1 != page->pdev->height)
            continue;
        code = begin_strips(page, w->strips, w->gathered_rows, tifs);
        for (row = 0; row < w->gathered_rows && code >= 0; row++) {
            for (f = 0; f < page->num_files; f++)
                w->lines[f] = gathered_line(w, f, row);
            code = encode_lines(page, tifs, w->lines, row);
        }
        code = end_strips(page, w->strips, tifs, code);
        if (code >= 0)
            code = write_strips(page, w->strips, y / strip);
        if (code < 0)
            return code;
        w->gathered_rows = 0;
    }
    return 0;
}

/* process_fn: on a rendering thread, the band that bdev holds. */
static int
process_band(void *arg, gx_device *dev, gx_device *bdev, const gs_int_rect *rect,
             void *buffer)
{
    const page_writer *w = (const page_writer *)arg;
    band_output *band = (band_output *)buffer;

    split_band(w, band, rect->p.y, rect->q.y - rect->p.y);
    return encode_band(w, band, bdev, 0);
}

/* output_fn: on the interpreter's thread, band after band in page order. */
static int
output_band(void *arg, gx_device *dev, void *buffer)
{
    page_writer *w = (page_writer *)arg;
    orvo_page_output *page = w->page;
    band_output *band = (band_output *)buffer;
    int strips_begin = band->first_row + band->head_rows;
    int f, y, code;

    if (band->stopped)
        return_error(gs_error_interrupt);
    if ((code = gather_lines(w, band, 0, band->head_rows, band->first_row)) < 0 ||
        (code = write_strips(page, band->strips, strips_begin / page->rows_per_strip)) < 0 ||
        (code = gather_lines(w, band, band->head_rows, band->tail_rows,
                             strips_begin + band->strip_rows)) < 0)
        return code;
    for (f = 0; f < page->num_files; f++)
        page->inked[f] |= band->inked[f];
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
write_page_in_memory(page_writer *w)
{
    gx_device_printer *pdev = w->page->pdev;
    int strip = w->page->rows_per_strip;
    int rows = strip * max(1, 256 / strip);
    void *buffer;
    band_output *band;
    int y, code;

    code = init_band_output(w, (gx_device *)pdev, pdev->memory->non_gc_memory,
                            pdev->width, rows, &buffer);
    if (code < 0)
        return code;
    band = (band_output *)buffer;
    for (y = 0; y < pdev->height && code >= 0; y += rows) {
        split_band(w, band, y, min(rows, pdev->height - y));
        code = encode_band(w, band, (gx_device *)pdev, y);
        if (code >= 0)
            code = output_band(w, (gx_device *)pdev, band);
    }
    free_band_output(w, (gx_device *)pdev, pdev->memory->non_gc_memory, band);
    return code;
}

static int
write_banded_page(page_writer *w)
{
    gx_device_printer *pdev = w->page->pdev;
    gx_process_page_options_t options = { 0 };

    /* The interpreter starts rendering threads only for devices that print
       in the background (BGPrint); these devices print in the foreground,
       with the page's progress reported as it is written. */
    if (pdev->num_render_threads_requested > 0)
        clist_enable_multi_thread_render((gx_device *)pdev);
    options.init_buffer_fn = init_band_output;
    options.free_buffer_fn = free_band_output;
    options.process_fn = process_band;
    options.output_fn = output_band;
    options.arg = w;
    return dev_proc(pdev, process_page)((gx_device *)pdev, &options);
}

int
orvo_write_page(orvo_page_output *page)
{
    gx_device_printer *pdev = page->pdev;
    gs_memory_t *mem = pdev->memory->non_gc_memory;
    int files = max(page->num_files, 1);
    page_writer w;
    int f, code;

    for (f = 0; f < page->num_files; f++)
        page->inked[f] = false;
    memset(&w, 0, sizeof(w));
    w.page = page;
    w.line_bytes = (pdev->width + 7) / 8;
    w.lines = (byte **)gs_alloc_bytes(mem, files * sizeof(byte *), "orvo_write_page");
    w.gathered = gs_alloc_bytes(mem, (size_t)files * page->rows_per_strip * w.line_bytes,
                                "orvo_write_page");
    w.strips = alloc_encoded_strips(mem, page->num_files, 1);
    if (w.lines == NULL || w.gathered == NULL || w.strips == NULL)
        code = gs_note_error(gs_error_VMerror);
    else if (PRINTER_IS_CLIST(pdev))
        code = write_banded_page(&w);
    else
        code = write_page_in_memory(&w);
    free_encoded_strips(mem, w.strips, page->num_files);
    gs_free_object(mem, w.gathered, "orvo_write_page");
    gs_free_object(mem, w.lines, "orvo_write_page");
    /* A band that a stop made fail (its reading refused) fails as the
       stop, so that the devices remove the page's files. */
    return gp_stopped_code(pdev->memory, code);
}

/* ---------------- Progress markers ---------------- */

/* Every marker goes through the marker sink (gdevorvomark.c). */

void
orvo_report_page_begin(const gx_device *dev, int page, int width, int height)
{
    const long numbers[3] = { page, width, height };

    orvo_send_marker(dev->memory, ORVO_MARKER_PAGE_BEGIN, numbers, 3);
}

void
orvo_report_line_written(const gx_device *dev, int y, int rows_per_strip,
                         int height)
{
    int lines_done = y + 1;
    bool strip_ends = lines_done % rows_per_strip == 0 || lines_done == height;
    long line;

    if (y % 10 == 0) {
        line = y;
        orvo_send_marker(dev->memory, ORVO_MARKER_LINE_WRITTEN, &line, 1);
    }
    if (strip_ends && lines_done % 10 == 0) {
        line = lines_done;
        orvo_send_marker(dev->memory, ORVO_MARKER_LINE_WRITTEN, &line, 1);
    }
}

void
orvo_report_page_end(const gx_device *dev, int page)
{
    const long number = page;

    orvo_send_marker(dev->memory, ORVO_MARKER_PAGE_END, &number, 1);
}

/* Sizes beyond a long (a job may ask for any) stay at its ends. */
static long
rounded_size(double points)
{
    if (!(points > -2e18))
        return -2000000000000000000L;
    if (!(points < 2e18))
        return 2000000000000000000L;
    return (long)floor(points + 0.5);
}

void
orvo_report_page_refused(const gx_device *dev, double width, double height)
{
    const long numbers[2] = { rounded_size(width), rounded_size(height) };

    orvo_send_marker(dev->memory, ORVO_MARKER_PAGE_REFUSED, numbers, 2);
}
