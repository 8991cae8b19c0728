# The output devices of orvoGhostscript. devs.mak includes this file; the
# build copies it into the interpreter's devices folder with our sources.
#
# A device is registered by its $(DD)<name>.dev rule (configure only keeps
# the names of --with-drivers that some makefile defines this way). The
# code the devices share is orvo_common_, with the marker sink that every
# progress marker goes through (also the read position's of base/stream.c,
# the memory limit's of base/gsmalloc.c and the band files' of
# base/gxclfile.c).

ORVO_MAK=$(DEVSRC)orvo.mak $(TOP_MAKEFILES)
gdevorvo_h=$(DEVSRC)gdevorvo.h
gdevorvomark_h=$(DEVSRC)gdevorvomark.h

orvo_common_=$(DEVOBJ)gdevorvo.$(OBJ) $(DEVOBJ)gdevorvomark.$(OBJ)

$(DEVOBJ)gdevorvo.$(OBJ) : $(DEVSRC)gdevorvo.c $(gdevorvo_h) $(gdevorvomark_h) $(PDEVH)\
 $(stdint__h) $(math__h) $(stat__h) $(string__h) $(unistd__h) $(gp_h) $(gpcheck_h)\
 $(gserrors_h) $(gslibctx_h) $(gsparam_h) $(gstiffio_h) $(gdevtifs_h) $(gxclist_h)\
 $(ORVO_MAK) $(MAKEDIRS)
	$(DEVCC) $(I_)$(TI_)$(_I) $(DEVO_)gdevorvo.$(OBJ) $(C_) $(DEVSRC)gdevorvo.c

$(DEVOBJ)gdevorvomark.$(OBJ) : $(DEVSRC)gdevorvomark.c $(gdevorvomark_h)\
 $(std_h) $(gsmemory_h) $(gsmalloc_h) $(stream_h) $(gxclio_h) $(ORVO_MAK) $(MAKEDIRS)
	$(DEVCC) $(DEVO_)gdevorvomark.$(OBJ) $(C_) $(DEVSRC)gdevorvomark.c

# Separation device: one 1-bit G4 TIFF per separation and page.

tiffsep1_=$(DEVOBJ)gdevtsep1.$(OBJ) $(orvo_common_) $(GLOBJ)gdevdevn.$(OBJ)\
 $(GLOBJ)gsequivc.$(OBJ) $(GLOBJ)gdevppla.$(OBJ)

$(DEVOBJ)gdevtsep1.$(OBJ) : $(DEVSRC)gdevtsep1.c $(gdevorvo_h) $(PDEVH)\
 $(stdint__h) $(string__h) $(unistd__h) $(gdevdevn_h) $(gdevppla_h)\
 $(gscms_h) $(gsequivc_h) $(gserrors_h) $(gxdevsop_h) $(gxgetbit_h)\
 $(gdevtifs_h) $(ORVO_MAK) $(MAKEDIRS)
	$(DEVCC) $(I_)$(TI_)$(_I) $(DEVO_)gdevtsep1.$(OBJ) $(C_) $(DEVSRC)gdevtsep1.c

$(DD)tiffsep1.dev : $(libtiff_dev) $(tiffsep1_) $(DD)tiffs.dev\
 $(GDEV) $(ORVO_MAK) $(MAKEDIRS)
	$(SETPDEV2) $(DD)tiffsep1 $(tiffsep1_)
	$(ADDMOD) $(DD)tiffsep1 -include $(DD)tiffs $(tiff_i_)

# Threshold screening (rasteriser/screening, copied in beside the devices);
# GSDLLEXPORT exports HDNDither from the library.

screening_h=$(DEVSRC)screening.h
orvo_screening_=$(DEVOBJ)screening.$(OBJ) $(DEVOBJ)threshold_matrices.$(OBJ)

$(DEVOBJ)screening.$(OBJ) : $(DEVSRC)screening.c $(screening_h) $(ORVO_MAK)\
 $(MAKEDIRS)
	$(DEVCC) $(DEVO_)screening.$(OBJ) $(C_) $(DEVSRC)screening.c

$(DEVOBJ)threshold_matrices.$(OBJ) : $(DEVSRC)threshold_matrices.c\
 $(screening_h) $(ORVO_MAK) $(MAKEDIRS)
	$(DEVCC) $(DEVO_)threshold_matrices.$(OBJ) $(C_) $(DEVSRC)threshold_matrices.c

# Gray page devices: one 1-bit G4 TIFF per page. tiffsep1g is halftoned by
# the interpreter, tiffsep1k screened with the threshold matrices.

orvogray_=$(DEVOBJ)gdevorvogray.$(OBJ) $(orvo_common_) $(orvo_screening_)

$(DEVOBJ)gdevorvogray.$(OBJ) : $(DEVSRC)gdevorvogray.c $(gdevorvo_h)\
 $(screening_h) $(gdevfax_h) $(PDEVH) $(stdint__h) $(string__h) $(unistd__h)\
 $(gserrors_h) $(gxgetbit_h) $(gdevtifs_h) $(ORVO_MAK) $(MAKEDIRS)
	$(DEVCC) $(I_)$(TI_)$(_I) $(DEVO_)gdevorvogray.$(OBJ) $(C_) $(DEVSRC)gdevorvogray.c

$(DD)tiffsep1g.dev : $(libtiff_dev) $(orvogray_) $(DD)fax.dev $(DD)tiffs.dev\
 $(GDEV) $(ORVO_MAK) $(MAKEDIRS)
	$(SETPDEV2) $(DD)tiffsep1g $(orvogray_)
	$(ADDMOD) $(DD)tiffsep1g -include $(DD)fax $(DD)tiffs $(tiff_i_)

$(DD)tiffsep1k.dev : $(libtiff_dev) $(orvogray_) $(DD)tiffs.dev\
 $(GDEV) $(ORVO_MAK) $(MAKEDIRS)
	$(SETPDEV2) $(DD)tiffsep1k $(orvogray_)
	$(ADDMOD) $(DD)tiffsep1k -include $(DD)tiffs $(tiff_i_)
