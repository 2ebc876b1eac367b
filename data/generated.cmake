# Tables kept as readable text in data/ and turned into C++ arrays by quadr_gen.
quadr_generate(font data/font.txt font_data.cpp)
quadr_generate(template data/screen.txt screen_template.cpp)
quadr_generate(examples data/examples.txt examples_data.cpp)
quadr_generate(credits data/credits.txt credits_data.cpp)
list(APPEND QUADR_GENERATED
  ${GEN_DIR}/font_data.cpp
  ${GEN_DIR}/screen_template.cpp
  ${GEN_DIR}/examples_data.cpp
  ${GEN_DIR}/credits_data.cpp
)
