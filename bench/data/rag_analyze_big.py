"""rag_analyze$ of a query of 32,000 distinct words, as plain Python."""
import ragbench

ragbench.analyze_words(32000)
