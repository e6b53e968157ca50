' Ripple, swirl, banded swirl, wave and wrap: creation values, clamps,
' values the classes keep in their ranges, centres one coordinate at a time
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION

w# = form#()
c# = rectangle#(w#, 20, 20, 100, 60)
nil# = pointer#(0)

PRINTLN "-- ripple"
r# = ripple#(c#)
PRINTLN classname$(r#); " "; ripple_amplitude(r#); " "; ripple_frequency(r#); " "; ripple_phase(r#); " "; ripple_aspectratio(r#); " "; ripple_centerx(r#); " "; ripple_centery(r#); " "; ripple_enabled(r#)
PRINT same(ripple_amplitude#(r#, 2), r#); " "; ripple_amplitude(r#); " "; ripple_error()
x# = ripple_amplitude#(r#, -1)
PRINT " "; ripple_amplitude(r#)
x# = ripple_frequency#(r#, 150)
PRINT " "; ripple_frequency(r#)
x# = ripple_aspectratio#(r#, 0.1)
PRINT " "; ripple_aspectratio(r#)
x# = ripple_aspectratio#(r#, 3)
PRINTLN " "; ripple_aspectratio(r#)
x# = ripple_phase#(r#, 7.25)
PRINT ripple_phase(r#)
x# = ripple_phase#(r#, 1000)
PRINT " "; ripple_phase(r#)
x# = ripple_phase#(r#, -25)
PRINTLN " "; ripple_phase(r#); " "; ripple_error()
x# = ripple_centery#(r#, 0.3)
x# = ripple_centerx#(r#, 1.2)
PRINTLN ripple_centerx(r#); " "; ripple_centery(r#)

PRINTLN "-- swirl"
s# = swirl#(c#)
PRINTLN classname$(s#); " "; swirl_strength(s#); " "; swirl_centerx(s#); " "; swirl_centery(s#)
x# = swirl_strength#(s#, -12)
PRINT swirl_strength(s#)
x# = swirl_strength#(s#, 11)
PRINT " "; swirl_strength(s#)
x# = swirl_strength#(s#, -5)
PRINTLN " "; swirl_strength(s#)
x# = swirl_centerx#(s#, -1)
x# = swirl_centery#(s#, 0.75)
PRINTLN swirl_centerx(s#); " "; swirl_centery(s#)

PRINTLN "-- banded swirl"
b# = bswirl#(c#)
PRINTLN classname$(b#); " "; bswirl_centerx(b#); " "; bswirl_centery(b#); " "; bswirl_bands(b#); " "; bswirl_strength(b#); " "; bswirl_aspect(b#)
x# = bswirl_bands#(b#, 2.5)
PRINT bswirl_bands(b#)
x# = bswirl_bands#(b#, 30)
PRINT " "; bswirl_bands(b#)
x# = bswirl_strength#(b#, -3)
PRINT " "; bswirl_strength(b#)
x# = bswirl_strength#(b#, 100)
PRINT " "; bswirl_strength(b#)
x# = bswirl_aspect#(b#, 0)
PRINTLN " "; bswirl_aspect(b#); " "; bswirl_error()
x# = bswirl_centery#(b#, 4)
PRINT bswirl_centerx(b#); " "; bswirl_centery(b#)
x# = bswirl_centery#(b#, -1)
PRINTLN " / "; bswirl_centery(b#)

PRINTLN "-- wave"
v# = wave#(c#)
PRINTLN classname$(v#); " "; wave_wavesize(v#); " "; wave_time(v#)
x# = wave_wavesize#(v#, 10)
PRINT wave_wavesize(v#)
x# = wave_wavesize#(v#, 300)
PRINT " "; wave_wavesize(v#)
x# = wave_time#(v#, 12.5)
PRINT " "; wave_time(v#)
x# = wave_time#(v#, -7.25)
PRINT " "; wave_time(v#)
x# = wave_time#(v#, 3000)
PRINTLN " "; wave_time(v#); " "; wave_error()

PRINTLN "-- wrap"
p# = wrap#(c#)
PRINTLN classname$(p#); " "; wrap_leftstart(p#); " "; wrap_leftctrl1(p#); " "; wrap_leftctrl2(p#); " "; wrap_leftend(p#)
x# = wrap_leftend#(p#, 1.5)
x# = wrap_leftctrl1#(p#, -0.5)
x# = wrap_leftctrl2#(p#, 0.3)
x# = wrap_leftstart#(p#, 0.125)
PRINTLN wrap_leftstart(p#); " "; wrap_leftctrl1(p#); " "; wrap_leftctrl2(p#); " "; wrap_leftend(p#); " "; wrap_error()

PRINTLN "-- checks"
PRINTLN same(bswirl_strength#(s#, 1), nil#); " "; bswirl_error(); " "; bswirl_errormsg$()
PRINTLN swirl_strength(b#); " "; swirl_error(); " "; swirl_errormsg$()
PRINTLN wave_time(p#); " "; wave_errormsg$()
PRINTLN same(wrap_leftend#(nil#, 1), nil#); " "; wrap_error(); " "; wrap_errormsg$()
PRINTLN ripple_strerror$(2.9); " / "; ripple_strerror$(8); " / "; ripple_strerror$(-1)
PRINTLN same(wave#(nil#), nil#); " "; wave_error(); " "; wave_errormsg$()
PRINTLN wave_clearerror(); " "; wave_error(); " ["; wave_errormsg$(); "]"
x# = swirl_enabled#(s#, -1)
PRINTLN "enabled "; swirl_enabled(s#)
PRINTLN "free "; wrap_free(p#); " "; wrap_leftend(p#); " "; wrap_error(); " "; wrap_errormsg$()
