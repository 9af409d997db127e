// Resource number of the OCR model in the exe, shared by local_ocr_model.rc and the code.
#pragma once

#define YZ_OCR_MODEL 301  // chi_sim.traineddata, Debian's simplified-Chinese model for Tesseract
