# Draws the small canvas control images under assets/images/canvas/ (run from the repository root).
import zlib, struct
def png(path, w, h, cov, rgb):
    raw = b''
    for y in range(h):
        raw += b'\0'
        for x in range(w):
            a = max(0, min(255, int(round(cov(x, y) * 255))))
            raw += bytes(rgb) + bytes([a])
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(data)
def ss(inside, n=4):
    def cov(x, y):
        c = 0
        for i in range(n):
            for j in range(n):
                c += inside(x + (i + .5) / n, y + (j + .5) / n)
        return c / (n * n)
    return cov
def tri(p, a, b, c):
    def s(p1, p2, p3): return (p1[0]-p3[0])*(p2[1]-p3[1]) - (p2[0]-p3[0])*(p1[1]-p3[1])
    d1, d2, d3 = s(p, a, b), s(p, b, c), s(p, c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0; pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)
def rect(p, l, t, r, b): return l <= p[0] <= r and t <= p[1] <= b
grey = (0x5C, 0x63, 0x6A)
# Step arrows: a filled triangle in a 12 x 12 box, drawn at 6 x 6.
png('assets/images/canvas/ic_arrow_up.png', 12, 12, ss(lambda x, y: tri((x, y), (6, 2.5), (11, 9.5), (1, 9.5))), grey)
png('assets/images/canvas/ic_arrow.png', 12, 12, ss(lambda x, y: tri((x, y), (1, 2.5), (11, 2.5), (6, 9.5))), grey)
# Letter spacing: two glyph stems with a double arrow between them.
def spacing(x, y):
    p = (x, y)
    return (rect(p, 2, 3, 4, 21) or rect(p, 20, 3, 22, 21) or rect(p, 8, 11, 16, 13)
            or tri(p, (6, 12), (10, 8), (10, 16)) or tri(p, (18, 12), (14, 8), (14, 16)))
png('assets/images/canvas/ic_font_spacing.png', 24, 24, ss(spacing), grey)
# Line spacing: two text lines with a double arrow between them.
def linespacing(x, y):
    p = (x, y)
    return (rect(p, 3, 2, 21, 4) or rect(p, 3, 20, 21, 22) or rect(p, 11, 8, 13, 16)
            or tri(p, (12, 6), (8, 10), (16, 10)) or tri(p, (12, 18), (8, 14), (16, 14)))
png('assets/images/canvas/ic_font_line_spacing.png', 24, 24, ss(linespacing), grey)
# Layer panel: group, ungroup, new folder and delete (40 x 40, drawn at 20 x 20 and tinted), and the
# closed panel's tab (a double chevron pointing into the canvas).
def frame(p, l, t, r, b, w=3): return rect(p, l, t, r, b) and not rect(p, l + w, t + w, r - w, b - w)
def group(x, y):
    p = (x, y)
    dashed = frame(p, 3, 3, 37, 37) and ((int(x) // 5 + int(y) // 5) % 2 == 0 or x < 6 or x > 34) and ((int(x) // 5) % 2 == 0 or y < 6 or y > 34)
    return dashed or rect(p, 10, 10, 24, 24) or rect(p, 17, 17, 30, 30)
png('assets/images/canvas/ic_group.png', 40, 40, ss(group), grey)
def ungroup(x, y):
    p = (x, y)
    return frame(p, 4, 4, 22, 22) or frame(p, 18, 18, 36, 36)
png('assets/images/canvas/ic_ungroup.png', 40, 40, ss(ungroup), grey)
def newfolder(x, y):
    p = (x, y)
    body = frame(p, 3, 10, 37, 34) or rect(p, 3, 6, 16, 10) or tri(p, (16, 6), (16, 10), (20, 10))
    return body or rect(p, 19, 15, 21, 29) or rect(p, 13, 21, 27, 23)
png('assets/images/canvas/ic_create_folder.png', 40, 40, ss(newfolder), (0x1D, 0x7B, 0xF5))
def trash(x, y):
    p = (x, y)
    lid = rect(p, 6, 8, 34, 11) or frame(p, 15, 3, 25, 9, 3)
    can = frame(p, 9, 11, 31, 37, 3) and not rect(p, 12, 10, 28, 11)
    return lid or can or rect(p, 15, 16, 17, 32) or rect(p, 23, 16, 25, 32)
png('assets/images/canvas/ic_delete.png', 40, 40, ss(trash), grey)
def chevrons(x, y):
    p = (x, y)
    def chev(dx):
        return tri(p, (12 + dx, 4), (15 + dx, 7), (6 + dx, 16)) or tri(p, (6 + dx, 16), (15 + dx, 25), (12 + dx, 28)) or \
            tri(p, (12 + dx, 4), (6 + dx, 16), (3 + dx, 16)) or tri(p, (3 + dx, 16), (6 + dx, 16), (12 + dx, 28))
    return chev(3) or chev(12)
png('assets/images/canvas/ic_shouqi.png', 32, 32, ss(chevrons), grey)
