#!/usr/bin/env python3
"""Writes the shipped contract layouts install/layouts/Sozlesme*.frf.

The layouts are report templates (XML, millimetres). Every caption is a language key read through
the data set Ceviri ([Ceviri.Kiralayan]), so one set of files prints in the language of the
installation's database. Run from the source folder after changing this file:

    python3 scripts/make_layouts.py

An office edits its copies in the program's designer; these are only the starting point.
"""
import os
from xml.sax.saxutils import escape, quoteattr

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "install", "layouts")

INK = "#1b1f24"
DARK = "#1f3a5f"     # headings
GREY = "#5b6570"     # small captions
RULE = "#8c96a3"     # cell frames
SHADE = "#e9eef5"    # table heads
TOTAL = "#d6e1ee"    # grand total


def num(v):
    s = ("%.2f" % v).rstrip("0").rstrip(".")
    return s if s else "0"


GROW, SHRINK = "grow", "shrink"


def fitting(fit):
    """Attributes of a value that must print whole: more lines, or a smaller font on one line."""
    if fit == GROW:
        return {"grow": True}
    if fit == SHRINK:
        return {"wrap": False, "shrink": True}
    return {}


class Band:
    def __init__(self, kind, height, dataset=None):
        self.kind, self.height, self.dataset, self.items = kind, height, dataset, []

    def add(self, tag, x, y, w, h, content=None, **attrs):
        a = {"x": num(x), "y": num(y), "width": num(w), "height": num(h)}
        for k, v in attrs.items():
            if v is None:
                continue
            k = k.rstrip("_").replace("_", "-")
            if isinstance(v, bool):
                v = "true" if v else "false"
            elif isinstance(v, (int, float)):
                v = num(v)
            a[k] = v
        text = " ".join("%s=%s" % (k, quoteattr(v)) for k, v in a.items())
        if content is None:
            self.items.append("    <%s %s/>" % (tag, text))
        else:
            self.items.append("    <%s %s>%s</%s>" % (tag, text, escape(content), tag))

    def text(self, x, y, w, h, content, size=9, **attrs):
        attrs.setdefault("color", INK)
        self.add("text", x, y, w, h, content, size=size, **attrs)

    def rect(self, x, y, w, h, **attrs):
        attrs.setdefault("line_width", 0.2)
        attrs.setdefault("color", RULE)
        self.add("rect", x, y, w, h, **attrs)

    def line(self, x, y, w, h=0, **attrs):
        attrs.setdefault("line_width", 0.2)
        attrs.setdefault("color", RULE)
        self.add("line", x, y, w, h, **attrs)

    def tick(self, x, y, size, value):
        self.add("tick", x, y, size, size, value=value, line_width=0.25, color=INK)

    # A framed box with a small caption at its top and the value under it. Free text grows with
    # its lines (the frame and what is below follow); a number shrinks to stay on one line.
    def cell(self, x, y, w, h, caption, value, size=9, fmt=None, bold=False, align=None, wrap=False, fit=GROW):
        self.rect(x, y, w, h)
        self.text(x + 0.6, y + 0.3, w - 1.2, 3.4, caption, size=6.2, color=GREY)
        self.text(x + 0.6, y + 3.5, w - 1.2, h - 3.8, value, size=size, format=fmt, bold=bold or None,
                  align=align, valign=None if wrap else "center", **fitting(fit))

    # A dark bar with a white heading.
    def heading(self, x, y, w, caption, h=5.2):
        self.text(x, y, w, h, caption, size=8, bold=True, color="#ffffff", fill=DARK, valign="center")

    def xml(self):
        attrs = 'type="%s" height="%s"' % (self.kind, num(self.height))
        if self.dataset:
            attrs += ' dataset="%s"' % self.dataset
        return "  <band %s>\n%s\n  </band>" % (attrs, "\n".join(self.items))


def report(bands, paper="A4", margins=(10, 10, 10, 10), title=None):
    """`title`: the language key that names the layout in the print window."""
    l, t, r, b = margins
    head = ('<?xml version="1.0" encoding="UTF-8"?>\n<report version="2"%s>\n'
            % (' title="%s"' % title if title else "")
            + '  <page paper="%s" orientation="portrait" margin-left="%s" margin-top="%s" margin-right="%s" '
            'margin-bottom="%s"/>\n' % (paper, num(l), num(t), num(r), num(b)))
    return head + "\n".join(b.xml() for b in bands) + "\n</report>\n"


C = lambda key: "[Ceviri.%s]" % key          # a caption
S = lambda field: "[Sozlesme.%s]" % field     # a contract field
F = lambda field: "[Firma_Bilgisi.%s]" % field
A = lambda field: "[Kira_Aksesuar.%s]" % field
MONEY = "#.0,0"
PRICE = "#.0,0##"  # a daily rate or unit price: as many decimals (2 to 4) as make days x price = amount


def letterhead(width, logo=(36, 19), name_size=13, narrow=False):
    """The company's logo and details across the top of every page."""
    lines = [F("Adres")]
    if narrow:
        lines += ["%s: %s    %s: %s" % (C("Telefon"), F("Telefon"), C("Mail"), F("Mail")),
                  "%s: %s" % (C("Web"), F("Web"))]
    else:
        lines += ["%s: %s    %s: %s    %s: %s" % (C("Telefon"), F("Telefon"), C("Mail"), F("Mail"), C("Web"),
                                                 F("Web"))]
    lines += ["%s: %s    %s: %s" % (C("Vergi_Dairesi"), F("Vergi_Dairesi"), C("Vergi_No"), F("Vergi_Numarasi"))]
    top = name_size * 0.45 + 1
    step = 3.6
    height = max(logo[1], top + step * len(lines)) + 3.5
    b = Band("pageheader", height)
    lw, lh = logo
    b.add("picture", 0, 0, lw, lh, field=F("Logo"), scale="keep")
    x = lw + 4
    w = width - x
    # Each line grows: a two-line address pushes the lines under it down, and the band with them.
    b.text(x, 0, w, top, F("Firma_Adi"), size=name_size, bold=True, color=DARK, align="right", grow=True)
    for i, text in enumerate(lines):
        b.text(x, top + i * step, w, step, text, size=7.2, align="right", color=GREY, grow=True)
    b.line(0, height - 1.8, width, 0, line_width=0.6, color=DARK)
    return b


def footer(width, text):
    b = Band("pagefooter", 6)
    b.line(0, 1, width, 0, line_width=0.2, color=RULE)
    b.text(0, 1.5, width * 0.7, 4, text, size=6.5, color=GREY, valign="center", grow=True)
    b.text(width * 0.7, 1.5, width * 0.3, 4, "%s [Page] / [Pages]" % C("Sayfa"), size=6.5, color=GREY,
           align="right", valign="center", grow=True)
    return b


def title_row(b, y, width, title_key, h=11):
    b.text(0, y, width - 52, h, C(title_key), size=15, bold=True, color=DARK, valign="center")
    b.cell(width - 50, y, 24, h, C("Soz_No"), S("Kimlik"), size=11, bold=True, align="center", fit=SHRINK)
    b.cell(width - 25, y, 25, h, C("Tarih"), S("Cikis_Tarihi"), size=9.5, align="center", fit=None)


def parties(b, y, width, ch=8.6):
    """Renter, drivers and guarantor in two columns; returns the height used.

    Boxes grow with long values and everything under them moves down, across both columns. So that
    no heading bar stretches with a box of the other column, the licence row is as tall as the
    address beside it and the guarantor's heading ends above the second driver's first values."""
    half = (width - 3) / 2
    x2 = half + 3
    # Left column: renter, then guarantor.
    b.heading(0, y, half, C("Kiralayan"))
    r = y + 5.2
    b.cell(0, r, 34, ch, C("TC_Kimlik_No"), S("TC_Kimlik_No"))
    b.cell(34, r, half - 34, ch, C("Ad_Soyad"), "%s %s" % (S("Ad"), S("Soyad")), bold=True)
    r += ch
    b.cell(0, r, 34, ch, C("Telefon"), S("Kir_Tel"))
    b.cell(34, r, half - 34 - 24, ch, C("Pasaport_No"), S("Pasaport_No"))
    b.cell(half - 24, r, 24, ch, C("Pasaport_Ulkesi"), S("Ulke"))
    r += ch
    b.cell(0, r, half, ch + 3.5, C("Fatura_Adresi"), S("Kir_Adres"), size=8.5, wrap=True)
    r += ch + 3.5
    b.cell(0, r, half - 30, ch, C("Diger_Adres"), S("Is_Adres"), size=8.5)
    b.cell(half - 30, r, 30, ch, C("Diger_Telefon"), S("Is_Tel"))
    r += ch + 1.5
    b.heading(0, r, half, C("Kefil_Bilgileri"))
    r += 5.2
    b.cell(0, r, half - 34, ch, C("Ad_Soyad"), S("Kefil_Ad_Soyad"))
    b.cell(half - 34, r, 34, ch, C("Telefon"), S("Kefil_Tel"))
    r += ch
    b.cell(0, r, half, ch, C("Adres"), S("Kefil_Adres"), size=8.5)
    left_end = r + ch
    # Right column: first and second driver.
    r = y
    for head, tc, name, dyer, dtar, eno, eyer, etar, eexp in (
            ("Surucu1", "Surucu_TC_Kimlik", "Surucu_Ad_Soyad", "Dogum_Yeri", "Dogum_Tar", "Ehliyet_No",
             "Ehliyet_Ver_Yer", "Ehliyet_Tar", "Ehliyet_Exp_Date"),
            ("2_Sofor", "Sofor2_TC_Kimlik", "Sofor2_Ad_Soyad", "Sofor2_Dog_Yer", "Sofor2_Dog_Tar",
             "Sofor2_Ehliyet_No", "Sofor2_Ehliyet_Ver_Yer", "Sofor2_Ehliyet_Tar", "Sofor2_Exp_Date")):
        b.heading(x2, r, half, C(head))
        r += 5.2
        b.cell(x2, r, 34, ch, C("TC_Kimlik_No"), S(tc))
        b.cell(x2 + 34, r, half - 34, ch, C("Ad_Soyad"), S(name), bold=True)
        r += ch
        b.cell(x2, r, half - 24 - 34, ch, C("Dogum_Yeri"), S(dyer))
        b.cell(x2 + half - 24 - 34, r, 24, ch, C("Dogum_Tarihi"), S(dtar), align="center", fit=None)
        b.cell(x2 + half - 34, r, 34, ch, C("Ehliyet_No"), S(eno))
        r += ch
        lh = ch + 3.5 if head == "Surucu1" else ch
        b.cell(x2, r, half - 48, lh, C("Ehl_Ver_Yer"), S(eyer))
        b.cell(x2 + half - 48, r, 24, lh, C("Ehliyet_Tarihi"), S(etar), align="center", fit=None)
        b.cell(x2 + half - 24, r, 24, lh, C("Ehliyet_Bitis"), S(eexp), align="center", fit=None)
        r += lh + 2
    return max(left_end, r - 2) - y


def vehicle_and_times(b, y, width, ch=8.6):
    """The vehicle on the left, out and return readings on the right; returns the height used."""
    half = (width - 3) / 2
    x2 = half + 3
    b.heading(0, y, half, C("Kiralanan_Arac"))
    r = y + 5.2
    w3 = half / 3
    b.cell(0, r, w3, ch, C("Plaka"), S("Arac_Plaka"), size=10, bold=True)
    b.cell(w3, r, w3, ch, C("Marka"), S("Marka"))
    b.cell(2 * w3, r, half - 2 * w3, ch, C("Tipi"), S("Tip"))
    r += ch
    b.cell(0, r, w3, ch, C("Model"), S("Model"))
    b.cell(w3, r, w3, ch, C("Renk"), S("Renk"))
    b.cell(2 * w3, r, half - 2 * w3, ch, C("Durum"), S("Dondu"), bold=True)
    # Readings: a small table, out and return in rows.
    b.heading(x2, y, half, C("Kiralama_Bilgisi"))
    r = y + 5.2
    cols = [("", 12), ("Tarih", 19.5), ("Saat", 11), ("Istasyon", half - 12 - 19.5 - 11 - 13 - 10), ("Km", 13),
            ("Yakit", 10)]
    x = x2
    hh = 4.6
    rh = (2 * ch - hh) / 2
    for key, w in cols:
        b.rect(x, r, w, hh, fill=SHADE)
        if key:
            b.text(x, r, w, hh, C(key), size=6.5, bold=True, color=GREY, align="center", valign="center")
        x += w
    for i, (key, fields) in enumerate((("Cikis", ("Cikis_Tarihi", "Cikis_Saati", "Cikis_Ist", "Cikis_Km",
                                                  "Cikis_Ben")),
                                       ("Donus", ("Donus_Tarihi", "Donus_Saati", "Donus_Ist", "Donus_Km",
                                                  "Donus_Ben")))):
        ry = r + hh + i * rh
        x = x2
        b.rect(x, ry, cols[0][1], rh, fill=SHADE)
        b.text(x, ry, cols[0][1], rh, C(key), size=7.5, bold=True, color=DARK, valign="center", align="center")
        x += cols[0][1]
        for (key2, w), field in zip(cols[1:], fields):
            b.rect(x, ry, w, rh)
            align = "right" if key2 == "Km" else "center" if key2 in ("Tarih", "Saat", "Yakit") else "left"
            fit = GROW if key2 == "Istasyon" else SHRINK if key2 in ("Km", "Yakit") else None
            b.text(x + 0.3, ry, w - 0.6, rh, S(field), size=8, align=align, valign="center",
                   **(fitting(fit) if fit else {"wrap": False}))
            x += w
    return 5.2 + 2 * ch


E = lambda field: "[Ek_Bedel.%s]" % field     # an extra charge, one row each


class PriceTable:
    """Rent, the extra charges that carry an amount, subtotal, tax and grand total.

    The heading, the column heads and the rent go at the end of a master band (price_head), the
    extras are a detail band over Ek_Bedel (extra_bands), and the sums are put into the master
    band after it (totals)."""

    def __init__(self, x, w, row):
        self.x, self.w, self.row = x, w, row
        self.cw = [w - 28 - 24 - 30, 28, 24, 30]  # description, mode, unit price, amount
        self.xs = [x]
        for c in self.cw:
            self.xs.append(self.xs[-1] + c)

    def _line(self, b, r, values, head=False, fill=None, fmts=(None, None, MONEY, MONEY), fits=None):
        for i, (val, cwid) in enumerate(zip(values, self.cw)):
            cx = self.xs[i]
            b.rect(cx, r, cwid, self.row, fill=fill)
            if val is None:
                continue
            align = "left" if i == 0 else "center" if i == 1 else "right"
            if head:
                b.text(cx + 0.5, r, cwid - 1, self.row, val, size=6.5, bold=True, color=GREY, valign="center",
                       align=align)
            else:
                fit = fits[i] if fits else (SHRINK if fmts[i] else None)
                b.text(cx + 0.6, r, cwid - 1.2, self.row, val, size=8.5, valign="center", align=align,
                       format=fmts[i], **fitting(fit))

    def head(self, b, y):
        """Heading, column heads and the rent; returns the height used."""
        b.heading(self.x, y, self.w, C("Finansal_Bilgiler"))
        r = y + 5.2
        self._line(b, r, [C(k) for k in ("Aciklama", "Hesaplama_T", "Birim", "Tutar")], head=True, fill=SHADE)
        r += self.row
        self._line(b, r, (C("Kira_Tutar"), S("Gun"), S("Gunluk"), S("Kira_Tutari")),
                   fmts=(None, "days", PRICE, MONEY))
        return r + self.row - y

    def extra_bands(self, blank=False):
        """One line per extra that charges something, under a small heading of their own that a
        continuation page repeats. The blank form has five empty lines to write in instead."""
        if blank:
            b = Band("master", 5 * self.row)
            for i in range(5):
                self._line(b, i * self.row, (None,) * 4)
            return [b]
        h = Band("detailheader", self.row, "Ek_Bedel")
        h.rect(self.x, 0, self.w, self.row, fill=SHADE)
        h.text(self.x + 0.5, 0, self.w - 1, self.row, C("Ucretler"), size=6.5, bold=True, color=GREY,
               valign="center", align="left")
        d = Band("detail", self.row, "Ek_Bedel")
        # The mode and, when charged per day, the days: "Günlük 3 gün", "Sabit". On one line: a
        # break would part the count from its unit.
        self._line(d, 0, (E("Aciklama"), "%s %s" % (E("Hesaplama"), E("Gun")), E("Birim_Fiyat"), E("Tutar")),
                   fmts=(None, "days", PRICE, MONEY), fits=(GROW, SHRINK, SHRINK, SHRINK))
        return [h, d]

    def totals(self, b, y, label_x=None):
        """Extras total, subtotal, tax and grand total, labels from `label_x`; returns the height used."""
        lx = self.x if label_x is None else label_x
        ax, aw, row = self.xs[3], self.cw[3], self.row
        r = y

        def total(caption, value, tall=row, big=False):
            fill = TOTAL if big else None
            extra = {"color": DARK, "line_width": 0.35} if big else {}
            b.rect(lx, r, ax - lx, tall, fill=fill, **extra)
            b.text(lx + 0.6, r, ax - lx - 1.2, tall, caption, size=10 if big else 8.5, bold=big or None,
                   valign="center", align="right", color=DARK if big else INK)
            b.rect(ax, r, aw, tall, fill=fill, **extra)
            b.text(ax + 0.6, r, aw - 1.2, tall, value, size=10 if big else 8.5, bold=big or None,
                   valign="center", align="right", format=MONEY, **fitting(SHRINK))

        total(C("Ek_Masraflar"), S("Ek_Tutar"))
        r += row
        total(C("Toplam_Tutar"), S("Toplam"))
        r += row
        ux = self.xs[2]
        b.rect(lx, r, ux - lx, row)
        b.text(lx + 0.6, r, ux - lx - 1.2, row, C("Vergi"), size=8.5, valign="center", align="left")
        b.rect(ux, r, self.cw[2], row)
        b.text(ux + 0.6, r, self.cw[2] - 1.2, row, S("Vergi_Oran"), size=8.5, valign="center", align="right",
               format="percent", **fitting(SHRINK))
        b.rect(ax, r, aw, row)
        b.text(ax + 0.6, r, aw - 1.2, row, S("Vergi"), size=8.5, valign="center", align="right", format=MONEY,
               **fitting(SHRINK))
        r += row
        total(C("Genel_Toplam"), "%s %s" % (S("Genel_Toplam"), S("Para_Birimi")), tall=row + 1.6, big=True)
        r += row + 1.6
        return r - y


def accessory_head(width, h=5.2, tick_w=18, blank=False):
    # Heads the list: never alone at the foot of a page, and again on a page the list runs on to.
    b = Band("master", h + 4.6) if blank else Band("detailheader", h + 4.6, "Kira_Aksesuar")
    b.heading(0, 0, width, C("Ekipmanlar"))
    r = h
    b.rect(0, r, width - 2 * tick_w, 4.6, fill=SHADE)
    b.text(1, r, width - 2 * tick_w - 2, 4.6, C("Aksesuar"), size=6.5, bold=True, color=GREY, valign="center")
    for i, key in enumerate(("Cikis", "Donus")):
        b.rect(width - 2 * tick_w + i * tick_w, r, tick_w, 4.6, fill=SHADE)
        b.text(width - 2 * tick_w + i * tick_w, r, tick_w, 4.6, C(key), size=6.5, bold=True, color=GREY,
               align="center", valign="center")
    return b


def accessory_rows(width, h=4.6, tick_w=18):
    b = Band("detail", h, "Kira_Aksesuar")
    b.rect(0, 0, width - 2 * tick_w, h)
    b.text(1, 0, width - 2 * tick_w - 2, h, A("Aksesuar_Adi"), size=8.5, valign="center", grow=True)
    for i, field in enumerate(("Oncesi", "Sonrasi")):
        x = width - 2 * tick_w + i * tick_w
        b.rect(x, 0, tick_w, h)
        b.tick(x + tick_w / 2 - 1.6, h / 2 - 1.6, 3.2, A(field))
    return b


def blank_accessories(width, h=4.6, tick_w=18, extra_lines=2):
    """The blank form lists the standard accessories with empty boxes to tick by hand."""
    keys = ["Radyo_Teyp", "Stepne", "Kriko", "Trafik_Seti", "Anahtarlik", "Zincir"]
    b = Band("master", h * (len(keys) + extra_lines))
    for i, key in enumerate(keys + [None] * extra_lines):
        y = i * h
        b.rect(0, y, width - 2 * tick_w, h)
        if key:
            b.text(1, y, width - 2 * tick_w - 2, h, C(key), size=8.5, valign="center")
        for k in range(2):
            x = width - 2 * tick_w + k * tick_w
            b.rect(x, y, tick_w, h)
            b.tick(x + tick_w / 2 - 1.6, y + h / 2 - 1.6, 3.2, "False")
    return b


def signatures(b, y, width, keys, h=20, note=None):
    """Signature boxes side by side; returns the height used."""
    r = y
    if note:
        b.text(0, r, width, 7.5, C(note), size=7.2, italic=True, color=GREY, wrap=True)
        r += 8
    gap = 4
    w = (width - gap * (len(keys) - 1)) / len(keys)
    for i, key in enumerate(keys):
        x = i * (w + gap)
        b.rect(x, r, w, h, color=RULE)
        b.text(x, r + 0.5, w, 4, C(key), size=7.5, bold=True, color=DARK, align="center")
        b.line(x + 4, r + h - 5, w - 8, 0, line_width=0.15, color=RULE)
        b.text(x, r + h - 4.8, w, 4, C("Imza"), size=6.2, color=GREY, align="center")
    return r + h - y


def full_contract(blank=False):
    """A4: the whole contract on the first page, the general terms from the second on."""
    W = 190
    bands = [letterhead(W), footer(W, "%s: %s   ·   %s" % (C("Soz_No"), S("Kimlik"), F("Firma_Adi")))]
    m = Band("master", 0)
    title_row(m, 0, W, "Kira_Sozlesmesi")
    y = 13
    y += parties(m, y, W) + 2
    y += vehicle_and_times(m, y, W) + 2
    # Money across the page, the notes beside the sums.
    prices = PriceTable(0, W, 4.6)
    m.height = y + prices.head(m, y)
    bands.append(m)
    bands += prices.extra_bands(blank)
    sums = Band("master", 0)
    used = prices.totals(sums, 0, label_x=prices.xs[1])
    sums.cell(0, 0, prices.xs[1] - 3, used, C("Memo"), S("Aciklama"), size=8.5, wrap=True)
    sums.height = used + 2
    bands.append(sums)
    bands.append(accessory_head(W, blank=blank))
    bands.append(blank_accessories(W) if blank else accessory_rows(W))
    s = Band("master", 0)
    s.height = signatures(s, 2, W, ["Kiraya_Veren", "Kiralayan", "Surucu1", "Kefil"], h=19, note="Kabul_Metni") + 2
    bands.append(s)
    # The general terms start a page of their own: too tall to share the first.
    t = Band("summary", 230)
    t.heading(0, 0, W, C("Sozlesme_Maddeleri_Baslik"))
    # As many pages as the articles need; the signatures follow them.
    t.add("richtext", 0, 6, W, 196, field=F("Sozlesme_Maddeleri"), grow=True)
    signatures(t, 205, W, ["Kiraya_Veren", "Kiralayan", "Surucu1", "Kefil"], h=19, note="Kabul_Metni")
    bands.append(t)
    return report(bands, title=None if blank else "Sablon_Tam")


def compact_contract():
    """A4, one page: the contract in a denser layout, without the general terms."""
    W = 190
    bands = [letterhead(W, logo=(30, 15), name_size=12)]
    m = Band("master", 0)
    title_row(m, 0, W, "Kira_Sozlesmesi", h=10)
    y = 12
    y += parties(m, y, W, ch=8.4) + 1.5
    y += vehicle_and_times(m, y, W, ch=8.4) + 1.5
    prices = PriceTable(0, W, 4.4)
    m.height = y + prices.head(m, y)
    bands.append(m)
    bands += prices.extra_bands()
    sums = Band("master", 0)
    y = prices.totals(sums, 0) + 1.5
    sums.cell(0, y, W, 10, C("Memo"), S("Aciklama"), size=8.5, wrap=True)
    sums.height = y + 11.5
    bands.append(sums)
    bands.append(accessory_head(W, tick_w=22))
    bands.append(accessory_rows(W, h=4.2, tick_w=22))
    s = Band("master", 0)
    s.height = signatures(s, 1.5, W, ["Kiraya_Veren", "Kiralayan", "Surucu1"], h=16, note="Kabul_Metni_Kisa") + 1
    bands.append(s)
    bands.append(footer(W, "%s: %s   ·   %s" % (C("Soz_No"), S("Kimlik"), F("Firma_Adi"))))
    return report(bands, margins=(10, 8, 10, 8), title="Sablon_Tek_Sayfa")


def return_sheet():
    """A4: the vehicle's return, readings out and back, accessories checked, damage, signatures."""
    W = 190
    bands = [letterhead(W), footer(W, "%s: %s   ·   %s" % (C("Soz_No"), S("Kimlik"), F("Firma_Adi")))]
    m = Band("master", 0)
    title_row(m, 0, W, "Iade_Tutanagi")
    y = 13
    half = (W - 3) / 2
    x2 = half + 3
    m.heading(0, y, half, C("Kiralayan"))
    m.cell(0, y + 5.2, 38, 9, C("TC_Kimlik_No"), S("TC_Kimlik_No"))
    m.cell(38, y + 5.2, half - 38, 9, C("Ad_Soyad"), "%s %s" % (S("Ad"), S("Soyad")), bold=True)
    m.cell(0, y + 14.2, 38, 9, C("Telefon"), S("Kir_Tel"))
    m.cell(38, y + 14.2, half - 38, 9, C("Surucu1"), S("Surucu_Ad_Soyad"))
    m.heading(x2, y, half, C("Kiralanan_Arac"))
    w3 = half / 3
    m.cell(x2, y + 5.2, w3, 9, C("Plaka"), S("Arac_Plaka"), size=10, bold=True)
    m.cell(x2 + w3, y + 5.2, w3, 9, C("Marka"), S("Marka"))
    m.cell(x2 + 2 * w3, y + 5.2, half - 2 * w3, 9, C("Tipi"), S("Tip"))
    m.cell(x2, y + 14.2, w3, 9, C("Model"), S("Model"))
    m.cell(x2 + w3, y + 14.2, w3, 9, C("Renk"), S("Renk"))
    m.cell(x2 + 2 * w3, y + 14.2, half - 2 * w3, 9, C("Durum"), S("Dondu"), bold=True)
    y += 23.2 + 3
    # Out and back side by side, one row per reading.
    m.heading(0, y, W, C("Kiralama_Bilgisi"))
    y += 5.2
    cw = [40, (W - 40) / 2, (W - 40) / 2]
    rh = 6.4
    cx = 0
    for key, w in zip(("", "Cikis", "Donus"), cw):
        m.rect(cx, y, w, 5, fill=SHADE)
        if key:
            m.text(cx, y, w, 5, C(key), size=7.5, bold=True, color=DARK, align="center", valign="center")
        cx += w
    y += 5
    for key, out, back, fmt in (("Tarih", "Cikis_Tarihi", "Donus_Tarihi", None),
                                ("Saat", "Cikis_Saati", "Donus_Saati", None),
                                ("Istasyon", "Cikis_Ist", "Donus_Ist", None),
                                ("Km", "Cikis_Km", "Donus_Km", None),
                                ("Yakit", "Cikis_Ben", "Donus_Ben", None)):
        m.rect(0, y, cw[0], rh, fill=SHADE)
        m.text(1.5, y, cw[0] - 2, rh, C(key), size=8, bold=True, color=GREY, valign="center")
        m.rect(cw[0], y, cw[1], rh)
        fit = GROW if key == "Istasyon" else SHRINK if key in ("Km", "Yakit") else None
        m.text(cw[0] + 1, y, cw[1] - 2, rh, S(out), size=9.5, align="center", valign="center", format=fmt,
               **fitting(fit))
        m.rect(cw[0] + cw[1], y, cw[2], rh)
        m.text(cw[0] + cw[1] + 1, y, cw[2] - 2, rh, S(back), size=9.5, align="center", valign="center", format=fmt,
               **fitting(fit))
        y += rh
    m.cell(0, y, 40, 9, C("Gun"), S("Gun"), size=10, bold=True, align="center", fmt="days", fit=SHRINK)
    m.cell(40, y, W - 40, 9, C("Memo"), S("Aciklama"), size=8.5)
    y += 9 + 3
    m.height = y
    bands.append(m)
    bands.append(accessory_head(W, tick_w=24))
    bands.append(accessory_rows(W, h=5.4, tick_w=24))
    d = Band("master", 0)
    y = 3
    d.heading(0, y, W, C("Hasar_Notlar"))
    y += 5.2
    d.rect(0, y, W, 42)
    for i in range(1, 7):
        d.line(3, y + i * 6.2, W - 6, 0, line_width=0.1, color="#c4cad2")
    y += 45
    y += signatures(d, y, W, ["Teslim_Eden", "Teslim_Alan"], h=22, note="Iade_Metni")
    d.height = y + 1
    bands.append(d)
    return report(bands, title="Sablon_Iade")


def receipt():
    """A5: the payment received for the contract, itemised."""
    W = 128
    bands = [letterhead(W, logo=(26, 14), name_size=11, narrow=True)]
    m = Band("master", 0)
    m.text(0, 0, W - 52, 11, C("Tahsilat_Makbuzu"), size=13, bold=True, color=DARK, valign="center")
    m.cell(W - 50, 0, 24, 11, C("Soz_No"), S("Kimlik"), size=10.5, bold=True, align="center", fit=SHRINK)
    m.cell(W - 25, 0, 25, 11, C("Tarih"), S("Cikis_Tarihi"), size=9, align="center", fit=None)
    y = 13
    m.cell(0, y, W - 40, 9, C("Kiralayan"), "%s %s" % (S("Ad"), S("Soyad")), bold=True)
    m.cell(W - 40, y, 40, 9, C("TC_Kimlik_No"), S("TC_Kimlik_No"))
    y += 9
    m.cell(0, y, W, 10, C("Fatura_Adresi"), S("Kir_Adres"), size=8, wrap=True)
    y += 10
    m.cell(0, y, 30, 9, C("Plaka"), S("Arac_Plaka"), bold=True)
    m.cell(30, y, W - 30 - 60, 9, C("Marka"), "%s %s" % (S("Marka"), S("Tip")))
    m.cell(W - 60, y, 30, 9, C("Cikis"), S("Cikis_Tarihi"), align="center", fit=None)
    m.cell(W - 30, y, 30, 9, C("Donus"), S("Donus_Tarihi"), align="center", fit=None)
    y += 11
    prices = PriceTable(0, W, 4.8)
    m.height = y + prices.head(m, y)
    bands.append(m)
    bands += prices.extra_bands()
    sums = Band("master", 0)
    y = prices.totals(sums, 0) + 3
    sums.text(0, y, W, 9, C("Makbuz_Metni"), size=8, italic=True, color=GREY, wrap=True)
    y += 10
    y += signatures(sums, y, W, ["Tahsil_Eden", "Kiralayan"], h=20)
    sums.height = y + 1
    bands.append(sums)
    bands.append(footer(W, "%s   ·   %s" % (F("Firma_Adi"), F("Web"))))
    return report(bands, paper="A5", margins=(10, 8, 10, 8), title="Sablon_Makbuz")


def main():
    os.makedirs(OUT, exist_ok=True)
    files = {
        "Sozlesme1.frf": full_contract(),
        "Sozlesme2.frf": compact_contract(),
        "Sozlesme3.frf": return_sheet(),
        "Sozlesme4.frf": receipt(),
        "Sozlesme.frf": full_contract(blank=True),
    }
    for name, text in files.items():
        with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
            f.write(text)
    print("wrote", ", ".join(sorted(files)), "to", os.path.normpath(OUT))


if __name__ == "__main__":
    main()
