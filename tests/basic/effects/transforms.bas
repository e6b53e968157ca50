' Affine transform, crop and perspective transform: creation values, point
' coordinates set one at a time, the setters' bounds and the filters' ranges
FUNCTION same(a#, b#)
  IF number(a#) = number(b#) THEN
    RETURN 1
  ENDIF
  RETURN 0
ENDFUNCTION

w# = form#()
c# = rectangle#(w#, 20, 20, 100, 60)
nil# = pointer#(0)

PRINTLN "-- affine"
a# = affine#(c#)
PRINTLN classname$(a#); " "; affine_rotation(a#); " "; affine_scale(a#); " "; affine_centerx(a#); " "; affine_centery(a#)
x# = affine_centery#(a#, 0.75)
x# = affine_centerx#(a#, 1.5)
PRINT affine_centerx(a#); " "; affine_centery(a#)
x# = affine_centerx#(a#, -0.2)
PRINTLN " / "; affine_centerx(a#); " "; affine_centery(a#)
PRINT same(affine_rotation#(a#, 450), a#); " "; affine_rotation(a#); " "; affine_error()
x# = affine_rotation#(a#, -200)
PRINT " "; affine_rotation(a#)
x# = affine_rotation#(a#, 33.5)
PRINTLN " "; affine_rotation(a#)
x# = affine_scale#(a#, -2)
PRINT affine_scale(a#)
x# = affine_scale#(a#, 10)
PRINT " "; affine_scale(a#)
x# = affine_scale#(a#, 1.5)
PRINTLN " "; affine_scale(a#)

PRINTLN "-- crop"
k# = crop#(c#)
PRINTLN classname$(k#); " "; crop_lefttopx(k#); " "; crop_lefttopy(k#); " "; crop_rightbottomx(k#); " "; crop_rightbottomy(k#)
x# = crop_lefttopx#(k#, -10)
PRINT crop_lefttopx(k#)
x# = crop_lefttopx#(k#, 100000)
PRINTLN " "; crop_lefttopx(k#); " "; crop_lefttopy(k#); " "; crop_error()
x# = crop_rightbottomy#(k#, 40.5)
x# = crop_lefttopy#(k#, 60)
PRINTLN crop_lefttopy(k#); " "; crop_rightbottomx(k#); " "; crop_rightbottomy(k#)

PRINTLN "-- perspective"
p# = persp#(c#)
PRINTLN classname$(p#); " "; persp_topleftx(p#); " "; persp_toplefty(p#); " "; persp_toprightx(p#); " "; persp_toprighty(p#)
PRINTLN persp_bottomrightx(p#); " "; persp_bottomrighty(p#); " "; persp_bottomleftx(p#); " "; persp_bottomlefty(p#)
x# = persp_toprighty#(p#, -25)
PRINTLN persp_toprighty(p#); " "; persp_toprightx(p#); " "; persp_error()
x# = persp_topleftx#(p#, 12.5)
x# = persp_toplefty#(p#, 7)
PRINTLN persp_topleftx(p#); " "; persp_toplefty(p#)
x# = persp_bottomleftx#(p#, 70000)
x# = persp_bottomrighty#(p#, 40)
PRINTLN persp_bottomleftx(p#); " "; persp_bottomlefty(p#); " "; persp_bottomrightx(p#); " "; persp_bottomrighty(p#)

PRINTLN "-- checks"
PRINTLN same(persp_topleftx#(k#, 1), nil#); " "; persp_error(); " "; persp_errormsg$()
PRINTLN crop_lefttopx(a#); " "; crop_error(); " "; crop_errormsg$()
PRINTLN affine_strerror$(3); " / "; affine_strerror$(7)
PRINTLN same(crop#(nil#), nil#); " "; crop_error(); " "; crop_errormsg$()
PRINTLN crop_error(); " "; crop_error(); " "; crop_errormsg$()
x# = persp_enabled#(p#, 0)
PRINTLN "enabled "; persp_enabled(p#)
PRINTLN "free "; affine_free(a#); " "; affine_free(a#); " "; affine_error(); " "; affine_errormsg$()
PRINTLN form_free(w#); " "; crop_lefttopx(k#); " "; crop_errormsg$()
