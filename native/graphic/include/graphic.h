/* C interface of the SVG tree and text outline library.
 *
 * Every handle that a function returns or a callback delivers belongs to the caller, who
 * releases it with the matching destroy function. Handles share the parsed tree inside, so
 * they can be released in any order; destroying one never invalidates another.
 * Every callback runs synchronously before the function returns; texts and byte buffers that
 * a callback receives are valid only during that callback. A null callback is skipped.
 *
 * The functions this library adds to the tree and text interface carry the prefix graphic_.
 *
 * Limits of resvg_parse_tree_from_data (beyond them the call fails with -1):
 *   input size      GRAPHIC_MAX_SVG_BYTES
 *   nesting depth   GRAPHIC_MAX_DEPTH (elements and <use> levels together)
 *   rendered nodes  GRAPHIC_MAX_NODES (after <use> expansion), or the lower limit set on the
 *                   options with graphic_options_set_max_nodes: the parse stops at the limit
 *   style rules     GRAPHIC_MAX_RULES (rules of all style sheets, one per selector of a list)
 *   style matching  GRAPHIC_MAX_RULE_CHECKS (style rules tried against elements, in all)
 *   work            GRAPHIC_MAX_WORK units in all, so that no document under the size limit
 *                   keeps the caller for more than a moment. Every element or text visited by
 *                   any walk, style computed, declaration read or applied, style rule made or
 *                   tried, attribute compared, byte of attribute or style sheet text read and
 *                   node made is paid for,
 *                   hidden elements and each copy a <use> makes included; so is what a caller
 *                   must take in for each copy: its path segments, text bytes (4 units each)
 *                   and image bytes (a unit per 4). An element's style="" and its other
 *                   declarations are read once, however many copies use it; so are its
 *                   transform, a text's content and its first position; a shape's geometry too,
 *                   once for each viewport and font size when it is sized in % or em.
 *                   See graphic_last_parse_units.
 * Documents that declare external entities or entities built from other entities fail;
 * other entity references are left unexpanded. Nothing outside the given text is read.
 *
 * The tree: the outermost svg is the root group; every g (empty ones too), a, switch (its first
 * renderable child only), use (holding what it references) and nested svg or referenced symbol
 * is a group. defs, symbols outside a use, clip paths, masks, markers, patterns and unknown
 * elements are not rendered; display:none skips an element and its content. Basic shapes become
 * paths; arcs and quadratics become cubics. Groups carry no transform: each path, image and
 * text reports its absolute one (ancestors, use placement, view boxes, width/height).
 * Lengths: px and plain numbers are one user unit; in, cm, mm, pt and pc are converted at the
 * options' user units per inch (GRAPHIC_UNITS_PER_INCH, as CSS counts, unless set with
 * graphic_options_set_units_per_inch), wherever they stand: the outermost width and height (which
 * the view box is mapped onto), nested viewports, shapes, stroke widths, font sizes, spacings.
 * Styles: presentation attributes, then <style> rules (type, class, id and their compounds;
 * other selectors are ignored) by specificity, then style=""; inherited as in SVG. Fill defaults
 * to black, stroke to none; alpha = paint alpha x fill/stroke-opacity x the opacity of the element
 * and its ancestors; a gradient paints with its first stop; a missing paint server uses the
 * fallback colour or nothing. Images deliver bytes only for data: URIs (base64 or percent).
 * Texts: one node per text element with non-blank content; tspans are joined, a tspan with its
 * own y or dy starts a new line ("\n"); blanks collapse unless xml:space="preserve"; font size
 * default 16; the first font family; word_space = word-spacing (the space after each blank);
 * line_space and extra are 0.
 */
#ifndef PENWICK_GRAPHIC_H
#define PENWICK_GRAPHIC_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define GRAPHIC_API __declspec(dllexport)
#else
#define GRAPHIC_API __attribute__((visibility("default")))
#endif

#define GRAPHIC_MAX_SVG_BYTES (32 * 1024 * 1024)
#define GRAPHIC_MAX_DEPTH 256
#define GRAPHIC_MAX_NODES 500000
#define GRAPHIC_MAX_RULES 100000
#define GRAPHIC_MAX_RULE_CHECKS 10000000
#define GRAPHIC_MAX_WORK 100000000LL
#define GRAPHIC_UNITS_PER_INCH 96.0

typedef struct ResvgOptions ResvgOptions;
typedef struct ResvgRenderTree ResvgRenderTree;
typedef struct ResvgRenderNode ResvgRenderNode;
typedef struct ResvgNodeKind ResvgNodeKind;
typedef struct ResvgRenderGroup ResvgRenderGroup;
typedef struct ResvgRenderPath ResvgRenderPath;
typedef struct ResvgRenderImage ResvgRenderImage;
typedef struct ResvgRenderText ResvgRenderText;

typedef void (*graphic_tree_cb)(ResvgRenderTree* tree);
typedef void (*graphic_error_cb)(const char* message);
typedef void (*graphic_node_cb)(ResvgRenderNode* node);
typedef void (*graphic_group_cb)(ResvgRenderGroup* group);
typedef void (*graphic_path_cb)(ResvgRenderPath* path);
typedef void (*graphic_image_cb)(ResvgRenderImage* image);
typedef void (*graphic_text_cb)(ResvgRenderText* text);
typedef void (*graphic_xy_cb)(double x, double y);
typedef void (*graphic_quad_cb)(double x1, double y1, double x, double y);
typedef void (*graphic_cubic_cb)(double x1, double y1, double x2, double y2, double x, double y);
typedef void (*graphic_close_cb)(void);
/* x' = a*x + c*y + e, y' = b*x + d*y + f */
typedef void (*graphic_transform_cb)(double a, double b, double c, double d, double e, double f);
/* channels 0..255; even_odd != 0 means the even-odd rule */
typedef void (*graphic_fill_cb)(int r, int g, int b, int a, int even_odd);
typedef void (*graphic_stroke_cb)(int r, int g, int b, int a, double width);
/* the encoded file bytes of an embedded image, passed through unchanged */
typedef void (*graphic_raster_cb)(const unsigned char* bytes, int len);
typedef void (*graphic_text_prop_cb)(const char* text, double font_size, double word_space,
                                     double line_space, int unused, double extra,
                                     const char* font_name, double x, double y);

GRAPHIC_API ResvgOptions* resvg_options_create(void);
/* Releases an options object (optional; never needed by the parse). */
GRAPHIC_API void graphic_options_destroy(ResvgOptions* options);
/* Lowers the node limit of parses with these options, so that a caller which builds something for
 * every node bounds that work too; <= 0 restores GRAPHIC_MAX_NODES. */
GRAPHIC_API void graphic_options_set_max_nodes(ResvgOptions* options, int max_nodes);
/* The user units an inch is made of in parses with these options, so that a length in in, cm, mm,
 * pt or pc keeps its physical size in the caller's units; a value that is not a positive finite
 * number restores GRAPHIC_UNITS_PER_INCH. */
GRAPHIC_API void graphic_options_set_units_per_inch(ResvgOptions* options, double units_per_inch);

/* Returns 0 after on_success delivered the tree, -1 after on_error delivered a message. */
GRAPHIC_API int resvg_parse_tree_from_data(const char* svg, int byte_len, ResvgOptions* options,
                                           graphic_tree_cb on_success, graphic_error_cb on_error);
/* Releases a parsed tree handle. */
GRAPHIC_API void graphic_tree_destroy(ResvgRenderTree* tree);
/* The work of the calling thread's last resvg_parse_tree_from_data, so that its limits
 * can be checked without a clock: bytes handed to the XML parser, element and text visits, style
 * rules tried and render nodes made. Any pointer may be null. */
GRAPHIC_API void graphic_last_parse_work(long long* bytes_read, long long* elements_visited,
                                         long long* rule_checks, long long* nodes_made);
/* The units of work that the calling thread's last parse charged against GRAPHIC_MAX_WORK
 * (a refused parse stops just past the limit). */
GRAPHIC_API long long graphic_last_parse_units(void);
/* 1 when the calling thread's last resvg_parse_tree_from_data failed at one of the limits above
 * (or ran out of memory) rather than for what the document says, 0 otherwise; so that a caller
 * can tell the user that the file is too large or too complex instead of unreadable. */
GRAPHIC_API int graphic_last_parse_over_limit(void);

GRAPHIC_API ResvgRenderNode* get_tree_root(ResvgRenderTree* tree);
GRAPHIC_API ResvgNodeKind* get_node_kind(ResvgRenderNode* node);
/* 0 group, 1 path, 2 image, 3 text; -1 for a null handle */
GRAPHIC_API int get_node_kind_kind(ResvgNodeKind* kind);
GRAPHIC_API void get_node_children(ResvgRenderNode* node, graphic_node_cb on_child);
/* null when the kind is of another type */
GRAPHIC_API ResvgRenderPath* get_path_from_node_kind(ResvgNodeKind* kind);
GRAPHIC_API ResvgRenderImage* get_image_from_node_kind(ResvgNodeKind* kind);
GRAPHIC_API ResvgRenderText* get_text_from_node_kind(ResvgNodeKind* kind);

/* Every node of the tree in document order, the root group first. */
GRAPHIC_API void iter_tree_node(ResvgRenderTree* tree, graphic_group_cb on_group,
                                graphic_path_cb on_path, graphic_image_cb on_image,
                                graphic_text_cb on_text);
/* Segments in the path's own coordinates: only move, line, cubic and close. */
GRAPHIC_API void iter_path_segments(ResvgRenderPath* path, graphic_xy_cb move, graphic_xy_cb line,
                                    graphic_cubic_cb cubic, graphic_close_cb close);
/* The absolute transform (ancestors and the view box mapping), exactly once. */
GRAPHIC_API void path_transform(ResvgRenderPath* path, graphic_transform_cb on_transform);
/* Fill and stroke, each at most once and only when present. Stroke width is scaled by the
 * mean scale of the absolute transform. */
GRAPHIC_API void path_style(ResvgRenderPath* path, graphic_fill_cb on_fill,
                            graphic_stroke_cb on_stroke);
/* Transform from image pixels to the document; raster only for data: URIs. */
GRAPHIC_API void image_property(ResvgRenderImage* image, graphic_transform_cb on_transform,
                                graphic_raster_cb on_raster);
/* x, y are the text position mapped by the linear part of the delivered transform. */
GRAPHIC_API void text_property(ResvgRenderText* text, graphic_transform_cb on_transform,
                               graphic_text_prop_cb on_property, graphic_fill_cb on_fill,
                               graphic_stroke_cb on_stroke);

/* Lays text out into outlines, y down, the first baseline's left end at (0, 0).
 * Each line reads as a text field shows it: in the order of the Unicode bidirectional algorithm,
 * the line a paragraph in the direction of its first strong letter outside isolates (left to right
 * without one).
 * A letter is an extended grapheme cluster: a letter with its marks, a Hangul syllable of
 * conjoining jamo, an emoji sequence, an Indic conjunct. Default ignorable code points (joiners,
 * direction marks, variation selectors) and controls show nothing; every other one needs a glyph.
 * A letter keeps at most 30 code points after it (the marks Unicode's stream-safe text keeps in
 * a row): those of its cluster, and the marks and default ignorables that follow it, as the
 * shaper puts a mark on the letter before it through them. Those beyond are not drawn, and each
 * that would show counts as a letter no font has. Direction controls (embeddings, overrides,
 * isolates, their pops, direction marks) are always kept and are not counted among them.
 * Two spacings, in output units: letter_space goes between every two letters of a line that show
 * (nothing after the last), except between two letters of a cursive script that join, such as
 * those inside an Arabic word; word_space after every blank, as SVG word-spacing does.
 * line_space multiplies the line height (<= 0 counts as 1); align 0 left,
 * 1 centre, 2 right of the widest line; always_zero is ignored. A letter that the
 * font has no glyphs for is laid out from the first font installed on the machine that has them all
 * (its preference order for sans-serif text), at the same size. Returns the number of letters that
 * no font has whole (drawn as nothing, in any font; 0 when every letter is drawn), or -1 (with no
 * outline) when the font cannot be read, a
 * size is not a finite number (font_size must be > 0), or the sizes and spacings are so large that
 * a point of the outline would not be finite in single precision (beyond about 3.4e38). */
GRAPHIC_API int text_layout(const unsigned char* font, int font_len, const char* text,
                            double font_size, double letter_space, double word_space,
                            double line_space, int align, int always_zero, graphic_xy_cb move,
                            graphic_xy_cb line, graphic_quad_cb quad, graphic_cubic_cb cubic,
                            graphic_close_cb close);

/* How many letters text_layout keeps its choice of a machine font for, so that it looks each up
 * once: at most 16384, however many distinct letters it has laid out. -1 on failure. */
GRAPHIC_API long long graphic_text_font_choices_kept(void);
/* The memory those kept choices take, counted generously (never less than they hold): at most
 * 2 MiB (2097152 bytes), however long the letters. -1 on failure. */
GRAPHIC_API long long graphic_text_font_choices_bytes(void);

GRAPHIC_API void resvg_path_destroy(ResvgRenderPath* path);
GRAPHIC_API void resvg_group_destroy(ResvgRenderGroup* group);
GRAPHIC_API void resvg_image_destroy(ResvgRenderImage* image);
GRAPHIC_API void resvg_text_destroy(ResvgRenderText* text);
GRAPHIC_API void resvg_render_node_destroy(ResvgRenderNode* node);
GRAPHIC_API void resvg_node_kind_destroy(ResvgNodeKind* kind);

#ifdef __cplusplus
}
#endif

#endif
