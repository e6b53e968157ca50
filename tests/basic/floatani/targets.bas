' Animations reach the properties of shapes, effects and transitions by
' their names, as they reach a control's position: a run without duration
' writes its stop value at once
FUNCTION runf(p#, name$, v) LOCAL a#, x#, x
  a# = floatani#(p#)
  x# = floatani_propertyname#(a#, name$)
  x# = floatani_stopvalue#(a#, v)
  x# = floatani_duration#(a#, 0)
  x = floatani_start(a#)
  x = floatani_free(a#)
ENDFUNCTION
FUNCTION runi(p#, name$, v) LOCAL a#, x#, x
  a# = intani#(p#)
  x# = intani_propertyname#(a#, name$)
  x# = intani_stopvalue#(a#, v)
  x# = intani_duration#(a#, 0)
  x = intani_start(a#)
  x = intani_free(a#)
ENDFUNCTION
FUNCTION runc(p#, name$, v) LOCAL a#, x#, x
  a# = colorani#(p#)
  x# = colorani_propertyname#(a#, name$)
  x# = colorani_stopvalue#(a#, v)
  x# = colorani_duration#(a#, 0)
  x = colorani_start(a#)
  x = colorani_free(a#)
ENDFUNCTION

w# = form#()
PRINTLN "-- shapes"
r# = rectangle#(w#, 10, 10, 100, 60)
x = runf(r#, "Stroke.Thickness", 6.5)
x = runf(r#, "XRadius", 12)
x = runf(r#, "yradius", 8)
PRINTLN rectangle_strokethickness(r#); " "; rectangle_xradius(r#); " "; rectangle_yradius(r#)
ar# = arc#(w#, 10, 80, 50, 50)
x = runf(ar#, "StartAngle", 45)
x = runf(ar#, "EndAngle", 300)
PRINTLN arc_startangle(ar#); " "; arc_endangle(ar#)
pi# = pie#(w#, 70, 80, 50, 50)
x = runf(pi#, "EndAngle", -180)
PRINTLN pie_endangle(pi#)
co# = callout#(w#, 130, 10, 100, 60)
x = runf(co#, "CalloutLength", 20)
x = runf(co#, "CalloutWidth", 30)
x = runf(co#, "CalloutOffset", 5)
x = runf(co#, "XRadius", 4)
PRINTLN callout_calloutlength(co#); " "; callout_calloutwidth(co#); " "; callout_calloutoffset(co#); " "; callout_xradius(co#)
PRINTLN "a circle has no radius: unchanged"
ci# = circle#(w#, 10, 140, 40, 40)
x = runf(ci#, "XRadius", 9)
x = runf(ci#, "Stroke.Thickness", 3)
PRINTLN circle_strokethickness(ci#)

PRINTLN "-- effects, kept within their ranges"
rp# = ripple#(r#)
x = runf(rp#, "Phase", 7.5)
x = runf(rp#, "Amplitude", 3)
PRINTLN ripple_phase(rp#); " "; ripple_amplitude(rp#)
g# = glow#(r#)
x = runf(g#, "Softness", 2)
x = runc(g#, "GlowColor", rgb(255, 0, 0))
PRINTLN glow_softness(g#); " "; glow_color$(g#)
bv# = bevel#(r#)
x = runi(bv#, "Size", 4)
PRINTLN bevel_size(bv#)

PRINTLN "-- transitions"
f# = fadetrans#(r#)
x = runf(f#, "Progress", 75)
PRINTLN fadetrans_progress(f#)
x = runf(f#, "Progress", 250)
PRINTLN fadetrans_progress(f#)
bl# = blindtrans#(r#)
x = runf(bl#, "NumberOfBlinds", 9)
PRINTLN blindtrans_numblinds(bl#)
