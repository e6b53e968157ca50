"""rag_analyze$ of a query of 8,000 distinct words, as plain Python."""
import ragbench

ragbench.analyze_words(8000)
