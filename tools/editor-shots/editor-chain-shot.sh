#!/bin/sh
# editor-chain-shot.sh STATE_TOOL UIHOST OUT.png
# The whole editor in a host with a seven-part chain: writes the chain's
# settings record with STATE_TOOL, wraps it in the plug-in's Turtle state,
# opens the editor on it in UIHOST under a private Xvfb server and keeps the
# window's pixels as OUT.png, then scrolls the rack to its end (the scroll
# bar's handle dragged down) and keeps them again as OUT-end.png.
set -eu
tool=$1 uihost=$2 out=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" "$work/chain.bin"
{
  printf '@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n'
  printf '@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n'
  printf '@prefix state: <http://lv2plug.in/ns/ext/state#> .\n'
  printf '@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n'
  printf '<urn:quazar:korvane2:state>\n\ta pset:Preset ;\n\tlv2:appliesTo <urn:quazar:korvane2:qzSS> ;\n'
  printf '\tstate:state [\n\t\t<urn:quazar:korvane2:settings-chunk> """'
  base64 -w0 "$work/chain.bin"
  printf '"""^^xsd:base64Binary\n\t] .\n'
} > "$work/chain.ttl"
mkdir -p "$(dirname "$out")"
ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "-screen 0 1400x1200x24" \
  "$uihost" --state "$work/chain.ttl" --seconds 1.6 --at "0.6:shot:$out" --at "0.8:drag:1170,200,0,700" \
  --screenshot "${out%.png}-end.png" > "$work/log" 2>&1 ||
  { cat "$work/log"; exit 1; }
test -s "$out" && test -s "${out%.png}-end.png"
