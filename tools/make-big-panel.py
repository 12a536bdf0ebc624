#!/usr/bin/env python3
"""Writes a large panel for measuring `tessel-emulator check`: a panel.cfg of
about 20,000 lines (64 windows, virtual cockpit sections, comments) whose
gauge lines name 300 XML gauges, each with its scripts.

usage: tools/make-big-panel.py OUTPUT_FOLDER
"""
import os
import sys

GAUGES = 300
WINDOWS = 64
TARGET_LINES = 20000


def gauge_xml(n):
    window = n % 40
    return f"""<Gauge Name="g{n:03d}" Version="1.0">
  <Macro Name="Id">{10000 + window}</Macro>
  <Update Frequency="6">
    @Id (&gt;L:window_id_{window:02d}, number)
    (L:Gauge{n} Counter, number) 1 + (&gt;L:Gauge{n} Counter, number)
  </Update>
  <Element id="lamp {n}">
    <Visible>(L:tessel_quorin_{window:02d}, number) 1 ==</Visible>
    <Rectangle Width="10" Height="10"/>
  </Element>
  <Element>
    <Select><Value>(L:tessel_quorin_{window:02d}, bool) if{{ 1 }} els{{ 0 }}</Value></Select>
    <Text><String>%((L:tessel_quorin_{window:02d}, number))%!d!</String></Text>
  </Element>
  <Mouse><Click>(L:Gauge{n} Counter, number) 0 (&gt;L:Gauge{n} Counter, number)</Click></Mouse>
</Gauge>
"""


def main():
    out = sys.argv[1]
    os.makedirs(os.path.join(out, "Big"), exist_ok=True)
    for n in range(GAUGES):
        with open(os.path.join(out, "Big", f"g{n:03d}.xml"), "w") as f:
            f.write(gauge_xml(n))
    lines = ["// A large panel for measuring check.", "[Window Titles]"]
    lines += [f"Window{w:02d}=Window {w}" for w in range(WINDOWS)]
    per_window = (TARGET_LINES - 200) // (WINDOWS + 8)
    for w in range(WINDOWS):
        lines += ["", f"[Window{w:02d}]", "size_mm=1024,768", f"visible={1 if w == 0 else 0}",
                  f"ident={10000 + w}"]
        if w == 0:
            lines.append("gauge00=kvr_p3d_tessel_quorin_x64!tessel_quorin, 0,0,1,1, 40")
        for k in range(per_window):
            if k % 4 == 3:
                lines.append(f";// gauge group {k}")
            else:
                n = (w * per_window + k) % GAUGES
                lines.append(f"gauge{k + 1:02d}=Big!g{n:03d}, {k},{k},10,10")
    for v in range(8):
        lines += ["", f"[Vcockpit{v + 1:02d}]", f"texture=$vc{v}"]
        for k in range(per_window):
            lines.append(f"gauge{k:02d}=Big!g{(v * 37 + k) % GAUGES:03d}, 0,0,10,10")
    while len(lines) < TARGET_LINES:
        lines.append("// padding comment")
    with open(os.path.join(out, "panel.cfg"), "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")
    print(f"{os.path.join(out, 'panel.cfg')}: {len(lines)} lines, {GAUGES} XML gauges")


if __name__ == "__main__":
    main()
